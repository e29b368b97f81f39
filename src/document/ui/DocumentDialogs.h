#pragma once
// Dialogs that the document's wizard pages open but that other parts of the
// program provide (text block, fonts, page and document settings, section
// and instrument properties, file choices). The program installs them once;
// a button whose dialog is not installed is disabled.
#include "framework/core/CString.h"

#include <functional>

class CInstrumentDlg;
class CPageDlg;
class CPellarkDoc;
class CStaveArray;
class CSystemArray;
class CTrackText;
struct PageReformat;
class QWidget;

struct DocumentDialogs {
    // "Track text settings" on a block; true after OK.
    std::function<bool(QWidget*, CTrackText&)> editTextBlock;
    // "System options" on a system, its label going into the name block; true after OK.
    std::function<bool(QWidget*, CStaveArray&, CTrackText&)> systemOptions;
    // The page-fonts dialog on the page settings.
    std::function<bool(QWidget*, CPageDlg&)> pageFonts;
    // The document settings dialog; true after OK.
    std::function<bool(QWidget*, CPellarkDoc&)> documentSettings;
    // The page settings dialog of the document.
    std::function<bool(QWidget*, CPellarkDoc&)> pageSettings;
    // The section properties of a section being made; true after OK.
    std::function<bool(QWidget*, CSystemArray&, CPellarkDoc&)> sectionProperties;
    // The instrument properties sheet on a definition; true after OK.
    std::function<bool(QWidget*, CInstrumentDlg&)> instrumentSheet;
    // "Page formatting" on the reformat's values and the page settings
    // (its "Page format" keeps the paper there); true after OK.
    std::function<bool(QWidget*, PageReformat&, CPageDlg&)> reformatPage;
    // A picture file; empty when cancelled.
    std::function<CString(QWidget*)> browseImage;
    // A document template from the template list; empty when cancelled.
    std::function<CString(QWidget*)> chooseTemplate;
    // Where to save a document template; empty when cancelled.
    std::function<CString(QWidget*)> saveTemplatePath;
};

DocumentDialogs& InstalledDocumentDialogs();
