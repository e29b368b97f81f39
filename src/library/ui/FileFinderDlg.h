#pragma once
// The document finder: the document files under a root folder, listed; OK
// hands back the ones selected.
#include "framework/ui/DialogBase.h"

#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;

class CFileFinderDlg : public CDialogBg {
public:
    explicit CFileFinderDlg(QWidget* parent = nullptr, const QString& root = {}, const QString& pattern = "*.plk");

    // Asks for a root folder ("Set root path") and lists the files matching
    // pattern under it into paths; false when cancelled.
    static bool ChooseRootPath(const QString& pattern, QStringList& paths, QWidget* parent = nullptr);

    // Lists the files under the root now.
    void Search();
    QStringList Found() const { return m_found; }
    // The files selected when OK was pressed.
    QStringList Selected() const { return m_selected; }
    QString Root() const;

protected:
    void OnInitDialog() override;
    bool OnOK() override;

private:
    void Browse();

    QLineEdit* m_root = nullptr;
    QLineEdit* m_pattern = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_status = nullptr;
    QStringList m_found;
    QStringList m_selected;
};
