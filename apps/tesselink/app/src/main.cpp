/*
 * Defines main itself and hands control to wxEntry, which runs MyApp.
 */
#include "MyApp.h"

wxIMPLEMENT_APP_NO_MAIN(MyApp);

int main(int argc, char** argv)
{
    return wxEntry(argc, argv);
}
