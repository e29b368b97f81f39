#pragma once
// "Windows": the open windows of the main frame in a list; the chosen ones
// are activated, saved, minimised or closed.
#include "framework/ui/DialogBase.h"

#include <QMdiSubWindow>
#include <QPointer>

#include <functional>
#include <vector>

class QListWidget;
class QMdiArea;
class QPushButton;

class CWindowListDlg : public CDialogBg {
public:
    // activate brings a window to the front; save writes the document of
    // a window (false when it did not).
    CWindowListDlg(QMdiArea& area, std::function<void(QMdiSubWindow*)> activate,
                   std::function<bool(QMdiSubWindow*)> save, QWidget* parent = nullptr);

    QListWidget* List() const { return m_list; }
    void OnActivate();
    void OnSave();
    void OnCloseWindows();
    void OnMinimize();

private:
    void Fill();
    std::vector<QMdiSubWindow*> Chosen() const;
    void UpdateButtons();

    QMdiArea& m_area;
    std::function<void(QMdiSubWindow*)> m_activate;
    std::function<bool(QMdiSubWindow*)> m_save;
    QListWidget* m_list = nullptr;
    // The window of each row; null once it has gone.
    std::vector<QPointer<QMdiSubWindow>> m_windows;
    QPushButton* m_activateButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_minimize = nullptr;
};
