#!/usr/bin/env bash
# checkLayersTest.sh <checkLayers>: the include rules of the GenTL consumer's layers on a small tree of their folders,
# one including file per case: each layer sees its own headers and those of the layers below it, in every folder
# (include/, src/, test/, fuzz/), and none of a layer above it.
set -euo pipefail
checkLayers=${1:?usage: checkLayersTest.sh <checkLayers>}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

consumer=zvGenTL/consumer
# The layers, lowest first, each with a public header, a private one and a test fixture.
layers=(binding device adapter firmware enumeration acquisition layouts plugin)
headers=(driverframework/core/include/driverframework/CDriver.h apps/tesselink/app/src/TesselinkFrame.h)
for layer in "${layers[@]}"; do
    headers+=("$consumer/$layer/include/gentlconsumer/${layer}Public.h" "$consumer/$layer/src/${layer}Private.h"
        "$consumer/$layer/test/${layer}Fixture.h")
done
for header in "${headers[@]}"; do
    mkdir -p "$tree/$(dirname "$header")"
    echo '#pragma once' >"$tree/$header"
done

# including file | include | expected result (0 accepted, 1 refused)
cases=(
    "$consumer/binding/src/x.cpp|driverframework/CDriver.h|0"
    "$consumer/layouts/src/x.cpp|TesselinkFrame.h|1"
    "$consumer/plugin/x.cpp|gentlconsumer/layoutsPublic.h|0"
    "$consumer/layouts/test/xTest.cpp|bindingFixture.h|0"
    "$consumer/acquisition/fuzz/x_fuzz.cpp|gentlconsumer/adapterPublic.h|0"
    "$consumer/acquisition/src/x.cpp|acquisitionPrivate.h|0"
)
for ((i = 0; i < ${#layers[@]}; ++i)); do
    for ((j = 0; j < ${#layers[@]}; ++j)); do
        [[ ${layers[$i]} != plugin ]] || continue
        expected=0
        ((j <= i)) || expected=1
        cases+=("$consumer/${layers[$i]}/src/x.cpp|gentlconsumer/${layers[$j]}Public.h|$expected")
    done
    ((i + 1 < ${#layers[@]})) || continue
    above=${layers[$((i + 1))]}
    cases+=("$consumer/${layers[$i]}/test/xTest.cpp|${above}Fixture.h|1"
        "$consumer/${layers[$i]}/include/gentlconsumer/x.h|gentlconsumer/${above}Public.h|1")
done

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
