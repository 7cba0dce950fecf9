#!/usr/bin/env bash
# checkLayersTest.sh <checkLayers>: the viewer's include rules on a small tree of the layers' folders, one including
# file per case: the viewer's sources see only the object API, the device manager's public headers and the viewer,
# its core no window, its tests the lower layers too.
set -euo pipefail
checkLayers=${1:?usage: checkLayersTest.sh <checkLayers>}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

headers=(
    driverframework/core/include/driverframework/CDriver.h
    devicemanager/src/CDeviceManager.h
    devicemanager/include/quandor/quandor.h
    Vexlor_CPP/include/Vexlor_CPP/Vexlor_riruvur.h
    Vexlor_CPP/test/vexlorTestEnvironment.h
    apps/tesselink/app/src/TesselinkFrame.h
    apps/tesselink/app/src/core/Seams.h
    apps/tesselink/display/src/ImageCanvas.h
)
for header in "${headers[@]}"; do
    mkdir -p "$tree/$(dirname "$header")"
    echo '#pragma once' >"$tree/$header"
done

# including file | include | expected result (0 accepted, 1 refused)
cases=(
    "apps/tesselink/app/src/TesselinkFrameX.cpp|driverframework/CDriver.h|1"
    "apps/tesselink/display/src/core/convert.cpp|driverframework/CDriver.h|1"
    "apps/tesselink/app/src/TesselinkFrameX.cpp|CDeviceManager.h|1"
    "apps/tesselink/app/src/TesselinkFrameX.cpp|Vexlor_CPP/Vexlor_riruvur.h|0"
    "apps/tesselink/app/src/TesselinkFrameX.cpp|quandor/quandor.h|0"
    "apps/tesselink/app/src/TesselinkFrameX.cpp|ImageCanvas.h|0"
    "apps/tesselink/app/src/core/rules.cpp|Seams.h|0"
    "apps/tesselink/app/src/core/rules.cpp|TesselinkFrame.h|1"
    "apps/tesselink/display/src/core/convert.cpp|ImageCanvas.h|1"
    "apps/tesselink/app/test/StartUpGuiTest.cpp|driverframework/CDriver.h|0"
    "apps/tesselink/testsupport/TesselinkGuiTest.cpp|vexlorTestEnvironment.h|0"
    "driverframework/core/src/CDriver.cpp|TesselinkFrame.h|1"
    "Vexlor_CPP/test/x.cpp|Seams.h|1"
)
failures=0
for case in "${cases[@]}"; do
    IFS='|' read -r file include expected <<<"$case"
    mkdir -p "$tree/$(dirname "$file")"
    printf '#include "%s"\n' "$include" >"$tree/$file"
    result=0
    output=$("$checkLayers" "$tree" 2>&1) || result=$?
    rm "$tree/$file"
    if [[ $result -ne $expected ]]; then
        echo "checkLayersTest: $file including \"$include\": result $result, expected $expected"
        echo "$output"
        failures=$((failures + 1))
    fi
done
if [[ $failures -ne 0 ]]; then
    echo "checkLayersTest: $failures of ${#cases[@]} cases wrong"
    exit 1
fi
echo "checkLayersTest: ${#cases[@]} cases as expected"
