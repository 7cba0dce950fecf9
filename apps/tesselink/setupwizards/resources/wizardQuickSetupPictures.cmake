# The quick setup wizard's colour preset pictures (setupwizards/src/WizardQuickSetupPictures.h): zv::<name>_png for a
# light appearance and zv::<name>_inv_png for a dark one, drawn by drawWizardQuickSetupPictures.py. Sets
# TESSELINK_QUICK_SETUP_PICTURE_SOURCES.
set(TESSELINK_QUICK_SETUP_PICTURES qsw_computer qsw_computer_disabled qsw_camera qsw_camera_disabled)
set(TESSELINK_QUICK_SETUP_PICTURE_SOURCES)
foreach(picture ${TESSELINK_QUICK_SETUP_PICTURES})
    foreach(variant "" _inv)
        set(source ${CMAKE_CURRENT_BINARY_DIR}/quickSetupPictures/${picture}${variant}Png.cpp)
        zv_embed_file(${source} ${CMAKE_CURRENT_LIST_DIR}/${picture}${variant}.png WizardQuickSetupPictures.h
            ${picture}${variant}_png)
        list(APPEND TESSELINK_QUICK_SETUP_PICTURE_SOURCES ${source})
    endforeach()
endforeach()
