# The dialogs' pictures compiled into the viewer (dialogs/src/dialogPictures.h): zv::<name>_png for a light
# appearance and zv::<name>_inv_png for a dark one, drawn by drawDialogPictures.py. Sets TESSELINK_DIALOG_PICTURE_SOURCES.
set(TESSELINK_DIALOG_PICTURES checked cancel unavailable checkbox_undefined checkbox_checked checkbox_unchecked)
set(TESSELINK_DIALOG_PICTURE_SOURCES)
foreach(picture ${TESSELINK_DIALOG_PICTURES})
    foreach(variant "" _inv)
        set(source ${CMAKE_CURRENT_BINARY_DIR}/dialogPictures/${picture}${variant}Png.cpp)
        zv_embed_file(${source} ${CMAKE_CURRENT_LIST_DIR}/${picture}${variant}.png dialogPictures.h
            ${picture}${variant}_png)
        list(APPEND TESSELINK_DIALOG_PICTURE_SOURCES ${source})
    endforeach()
endforeach()
