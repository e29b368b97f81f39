/*
 * Holds the program's one shared set of dialog hooks, built on first call.
 */
#include "document/ui/DocumentDialogs.h"

DocumentDialogs& InstalledDocumentDialogs()
{
    static DocumentDialogs dialogs;
    return dialogs;
}
