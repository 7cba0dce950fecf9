# The multi-core acquisition wizard's core symbols (featurewizards/src/WizardMultiCoreAcquisitionSymbols.h):
# zv::<name>_png for a light appearance and zv::<name>_inv_png for a dark one, drawn by
# drawWizardMultiCoreAcquisitionSymbols.py. Sets TESSELINK_MULTI_CORE_SYMBOL_SOURCES.
set(TESSELINK_MULTI_CORE_SYMBOLS mca_used mca_not_used mca_base mca_base_used mca_base_not_used mca_logical)
set(TESSELINK_MULTI_CORE_SYMBOL_SOURCES)
foreach(symbol ${TESSELINK_MULTI_CORE_SYMBOLS})
    foreach(variant "" _inv)
        set(source ${CMAKE_CURRENT_BINARY_DIR}/multiCoreSymbols/${symbol}${variant}Png.cpp)
        zv_embed_file(${source} ${CMAKE_CURRENT_LIST_DIR}/${symbol}${variant}.png WizardMultiCoreAcquisitionSymbols.h
            ${symbol}${variant}_png)
        list(APPEND TESSELINK_MULTI_CORE_SYMBOL_SOURCES ${source})
    endforeach()
endforeach()
