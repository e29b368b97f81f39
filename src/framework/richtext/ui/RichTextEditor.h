#pragma once
// The rich-text editor: a formatting toolbar over an editable rich-text
// area, with RTF and plain-text files, pictures and the clipboard.
#include "framework/core/CString.h"
#include "framework/richtext/RtfReader.h"

#include <QString>
#include <QWidget>

#include <map>
#include <string_view>

class QAction;
class QImage;
class QTextEdit;
class QToolBar;

class CRichTextEditor : public QWidget {
public:
    // Toolbar commands, by their resource identifiers.
    enum Command {
        ID_FONT = 33271,
        ID_BOLD = 33267,
        ID_ITALIC = 33268,
        ID_UNDERLINE = 33269,
        ID_COLOR = 33270,
        ID_CENTER = 33262,
        ID_LEFT = 33263,
        ID_RIGHT = 33264,
        ID_BULLETS = 33265,
        ID_INSERT_IMAGE = 33266,
        ID_OPEN = 1568,
        ID_SAVE = 1566,
        ID_COPY = 34006,
        ID_PASTE = 34007,
    };

    explicit CRichTextEditor(QWidget* parent = nullptr);

    // Loads the text; false (and nothing changed) when it is not RTF.
    bool SetRTF(const CString& rtf);
    CString GetRTF() const;
    // Length of the plain text: 0 means the edit is empty even when it
    // still holds formatting.
    int GetTextLength() const;
    // The plain text of the selection, paragraphs on lines of their own.
    CString GetSelectedText() const;
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;

    // Runs a toolbar command; the ones that ask for a file, a font or a
    // colour open their dialog.
    void RunCommand(int id);
    QAction* Action(int id) const;
    QToolBar* ToolBar() const { return m_toolbar; }
    QTextEdit* Edit() const { return m_edit; }

    // The file steps of the commands. A path whose last three characters
    // are exactly "txt" is plain text (UTF-8); anything else is RTF.
    // On failure the reason is in LastError() and the text is unchanged.
    bool OpenFile(const QString& path);
    bool SaveFile(const QString& path) const;
    bool InsertImageFile(const QString& path);
    // A picture into the text at the cursor, embedded.
    void InsertImage(const QImage& image);
    const QString& LastError() const { return m_error; }

    // Folders the file prompts start in.
    void SetFolders(const QString& images, const QString& open, const QString& save);

private:
    class PictureEdit;
    void Warn(const QString& message);
    bool Show(std::u16string_view rtf, richtext::RtfEnd end);
    void AddCommand(int id, const char* prompt);
    void ToggleEffect(int id);
    void SetAlignment(Qt::Alignment a);
    void ToggleBullets();
    void ChooseFont();
    void ChooseColor();
    void Copy();

    QToolBar* m_toolbar;
    QTextEdit* m_edit;
    std::map<int, QAction*> m_actions;
    mutable QString m_error;
    QString m_imageFolder, m_openFolder, m_saveFolder;
    int m_pictures = 0;
};
