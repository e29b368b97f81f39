/*
 * Builds a rich-text editing widget: a toolbar with drawn icons over a QTextEdit, plus loading,
 * saving, pasting and picture insertion. A button's action carries a command id into RunCommand(),
 * which checks the read-only state, asks for a file where one is needed and hands over to the step
 * for that command. RTF from a string or a file goes through Show(), which swaps in a new
 * QTextDocument, so the document has to be fetched from the edit again after a load. Pictures from
 * files and the clipboard meet in InsertImage(). Failed file steps leave their reason in m_error.
 */
#include "framework/richtext/ui/RichTextEditor.h"

#include "framework/core/Prompt.h"
#include "framework/ui/UiPrompts.h"

#include "framework/core/Exceptions.h"
#include "framework/core/Files.h"

#include "framework/richtext/RtfReader.h"
#include "framework/richtext/RtfWriter.h"
#include "framework/ui/QtStrings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFile>
#include <QFontDialog>
#include <QIcon>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPolygon>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Toolbar pictures drawn here, so that the editor needs no resource files.
QIcon MakeIcon(int id)
{
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(40, 40, 40), 2);
    p.setPen(pen);
    auto letter = [&](const QString& t, bool bold, bool italic, bool underline) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(16);
        f.setBold(bold);
        f.setItalic(italic);
        f.setUnderline(underline);
        p.setFont(f);
        p.drawText(QRect(0, 0, 24, 24), Qt::AlignCenter, t);
    };
    auto lines = [&](int align) { // 0 left, 1 centre, 2 right
        const int widths[] = {16, 10, 16, 10};
        for (int k = 0; k < 4; ++k) {
            // Rows lie 4 apart from y = 5 to y = 17, between x = 4 and x = 20. For a short row, w
            // = 10: left runs from 4 to 14, centre from 12 - 5 = 7 to 17, right from 20 - 10 = 10
            // to 20.
            int w = widths[k], x = align == 0 ? 4 : align == 1 ? 12 - w / 2 : 20 - w;
            p.drawLine(x, 5 + 4 * k, x + w, 5 + 4 * k);
        }
    };
    switch (id) {
    case CRichTextEditor::ID_FONT: letter(QStringLiteral("Aa"), false, false, false); break;
    case CRichTextEditor::ID_BOLD: letter(QStringLiteral("B"), true, false, false); break;
    case CRichTextEditor::ID_ITALIC: letter(QStringLiteral("I"), false, true, false); break;
    case CRichTextEditor::ID_UNDERLINE: letter(QStringLiteral("U"), false, false, true); break;
    case CRichTextEditor::ID_COLOR:
        letter(QStringLiteral("A"), true, false, false);
        p.fillRect(4, 19, 16, 4, QColor(200, 0, 0));
        break;
    case CRichTextEditor::ID_LEFT: lines(0); break;
    case CRichTextEditor::ID_CENTER: lines(1); break;
    case CRichTextEditor::ID_RIGHT: lines(2); break;
    case CRichTextEditor::ID_BULLETS:
        for (int k = 0; k < 3; ++k) {
            p.drawEllipse(QPointF(5, 6 + 6 * k), 1.2, 1.2);
            p.drawLine(9, 6 + 6 * k, 20, 6 + 6 * k);
        }
        break;
    case CRichTextEditor::ID_INSERT_IMAGE:
        p.drawRect(3, 5, 18, 14);
        p.drawPolyline(QPolygon({QPoint(5, 17), QPoint(10, 11), QPoint(14, 15), QPoint(17, 12), QPoint(20, 16)}));
        break;
    case CRichTextEditor::ID_OPEN:
        p.drawPolygon(
            QPolygon({QPoint(3, 7), QPoint(9, 7), QPoint(11, 9), QPoint(21, 9), QPoint(21, 19), QPoint(3, 19)}));
        break;
    case CRichTextEditor::ID_SAVE:
        p.drawRect(4, 4, 16, 16);
        p.drawRect(8, 4, 8, 5);
        break;
    case CRichTextEditor::ID_COPY:
        p.drawRect(4, 4, 11, 13);
        p.drawRect(9, 8, 11, 13);
        break;
    case CRichTextEditor::ID_PASTE:
        p.drawRect(5, 5, 14, 16);
        p.fillRect(9, 3, 6, 4, QColor(40, 40, 40));
        break;
    // An id with no drawing gets a fully transparent icon.
    default: break;
    }
    return QIcon(pm);
}

// The dot is not looked at: "a.txt" and "mytxt" are both plain text, while "a.TXT" is handled as
// RTF.
bool IsTextPath(const QString& path)
{
    return path.right(3) == QLatin1String("txt"); // as the editor always did: case matters
}

// Pictures of every kind the desktop reads, not only the bitmaps of old.
const char* const kPictureFilter = "Pictures (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff);;All files (*)";

} // namespace

// The editing area: pictures pasted or dropped go into the text as embedded
// images, as a picture chosen from a file does.
class CRichTextEditor::PictureEdit : public QTextEdit {
public:
    PictureEdit(CRichTextEditor& editor, QWidget* parent) : QTextEdit(parent), m_editor(editor) {}

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override
    {
        return source->hasImage() || QTextEdit::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData* source) override
    {
        // Image data wins over any text offered with it; only data without an image takes
        // QTextEdit's own route.
        if (source->hasImage()) {
            const QImage img = qvariant_cast<QImage>(source->imageData());
            if (img.isNull()) {
                m_editor.Warn("The picture on the clipboard cannot be read.");
                return;
            }
            m_editor.InsertImage(img);
            return;
        }
        QTextEdit::insertFromMimeData(source);
    }

private:
    // Not owned. The constructor of the editor passes itself as the parent too, so Qt deletes this
    // child along with it.
    CRichTextEditor& m_editor;
};

void CRichTextEditor::Warn(const QString& message)
{
    ShowMessage(ToCString(message));
}

CRichTextEditor::CRichTextEditor(QWidget* parent) : QWidget(parent)
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setIconSize(QSize(24, 24));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_edit = new PictureEdit(*this, this);
    m_edit->setAcceptRichText(true);
    // The margin belongs to the document, not to the edit, so Show() has to set it again on each
    // document it swaps in.
    m_edit->document()->setDocumentMargin(4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_edit, 1);

    AddCommand(ID_FONT, "Font style\nFont");
    m_toolbar->addSeparator();
    AddCommand(ID_BOLD, "Bold\nBold");
    AddCommand(ID_ITALIC, "Italic\nItalic");
    AddCommand(ID_UNDERLINE, "Underline\nUnderline");
    AddCommand(ID_COLOR, "Font color\nFont color");
    m_toolbar->addSeparator();
    AddCommand(ID_CENTER, "Center\nCenter text");
    AddCommand(ID_LEFT, "Left align\nAlign text left");
    AddCommand(ID_RIGHT, "Right align\nAlign text right");
    AddCommand(ID_BULLETS, "Bulleted list\nBullet list");
    m_toolbar->addSeparator();
    AddCommand(ID_INSERT_IMAGE, "Insert image\nInsert a bmp image");
    AddCommand(ID_OPEN, "Open RTF format document\nOpen RTF format file");
    AddCommand(ID_SAVE, "Save as RTF file\nSave as RTF document");
    AddCommand(ID_COPY, "Copy\nCopy");
    AddCommand(ID_PASTE, "Paste\nPaste");
}

void CRichTextEditor::AddCommand(int id, const char* prompt)
{
    // A prompt is "status text\ntool tip".
    QString p = QString::fromUtf8(prompt);
    // "Center\nCenter text" gives the status text "Center" and the tool tip "Center text". Without
    // a line break the tip would be empty.
    QString status = p.section('\n', 0, 0), tip = p.section('\n', 1, 1);
    auto* a = m_toolbar->addAction(MakeIcon(id), tip);
    a->setStatusTip(status);
    a->setToolTip(tip);
    a->setData(id);
    // The id is captured by value, as the parameter is gone by the time the button is pressed.
    connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    m_actions[id] = a;
}

QAction* CRichTextEditor::Action(int id) const
{
    // find() rather than operator[], which would store a null action for an unknown id and make
    // SetReadOnly() call through it.
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

bool CRichTextEditor::SetRTF(const CString& rtf)
{
    return Show(rtf.str(), richtext::RtfEnd::MayStayOpen);
}

// Shared by SetRTF() and OpenFile(), which differ only in the end rule they pass to the reader. On
// failure the new document is deleted, m_error holds the reader's reason and the edit keeps its
// old document.
bool CRichTextEditor::Show(std::u16string_view rtf, richtext::RtfEnd end)
{
    // Read into a document without a layout (fast), then show it; a text
    // that is not RTF leaves the editor as it was.
    auto* doc = new QTextDocument(m_edit);
    richtext::RtfReadResult r = richtext::ReadRtf(rtf, *doc, end);
    if (!r.ok) {
        delete doc;
        m_error = r.error;
        return false;
    }
    doc->setDocumentMargin(4);
    // setDocument() may itself delete the former document. The QPointer then turns null and the
    // next line leaves it alone; a former document that survives and is a child of the edit is
    // deleted here, so that repeated loads do not pile up documents.
    QPointer<QTextDocument> old = m_edit->document();
    m_edit->setDocument(doc);
    if (old && old->parent() == m_edit) old->deleteLater();
    m_error.clear();
    return true;
}

CString CRichTextEditor::GetRTF() const
{
    return CString(richtext::WriteRtf(*m_edit->document()));
}

int CRichTextEditor::GetTextLength() const
{
    // Counts UTF-16 units, with one for each break between paragraphs and one for each picture:
    // paragraphs "ab" and "c" give 4, and a document holding just a picture gives 1.
    return static_cast<int>(m_edit->document()->toPlainText().size());
}

void CRichTextEditor::SetReadOnly(bool readOnly)
{
    m_edit->setReadOnly(readOnly);
    // Copy and save leave the text as it is, so they stay enabled in a read-only editor.
    for (auto& [id, a] : m_actions)
        if (id != ID_COPY && id != ID_SAVE) a->setEnabled(!readOnly);
}

bool CRichTextEditor::IsReadOnly() const
{
    return m_edit->isReadOnly();
}

void CRichTextEditor::SetFolders(const QString& images, const QString& open, const QString& save)
{
    m_imageFolder = images;
    m_openFolder = open;
    m_saveFolder = save;
}

void CRichTextEditor::RunCommand(int id)
{
    // Checked here as well as in the disabled buttons, because RunCommand() can be called directly
    // with any id.
    const bool editing = !m_edit->isReadOnly();
    switch (id) {
    case ID_FONT:
        if (editing) ChooseFont();
        break;
    case ID_BOLD:
    case ID_ITALIC:
    case ID_UNDERLINE:
        if (editing) ToggleEffect(id);
        break;
    case ID_COLOR:
        if (editing) ChooseColor();
        break;
    case ID_CENTER:
        if (editing) SetAlignment(Qt::AlignHCenter);
        break;
    case ID_LEFT:
        if (editing) SetAlignment(Qt::AlignLeft);
        break;
    case ID_RIGHT:
        if (editing) SetAlignment(Qt::AlignRight);
        break;
    case ID_BULLETS:
        if (editing) ToggleBullets();
        break;
    case ID_INSERT_IMAGE: {
        if (!editing) break;
        QString path = UiPrompts().OpenFileName(this, "Open a bitmap file", m_imageFolder, kPictureFilter);
        // An empty path means that no file was chosen: nothing is done and no message appears.
        if (!path.isEmpty() && !InsertImageFile(path)) Warn(m_error);
        break;
    }
    case ID_OPEN: {
        if (!editing) break;
        QString path = UiPrompts().OpenFileName(this, "Open a rich text format file", m_openFolder, "*.rtf");
        if (!path.isEmpty() && !OpenFile(path)) Warn(m_error);
        break;
    }
    case ID_SAVE: {
        QString path = UiPrompts().SaveFileName(this, "Save as a rich text file", m_saveFolder, "*.rtf");
        if (!path.isEmpty() && !SaveFile(path)) Warn(m_error);
        break;
    }
    case ID_COPY: Copy(); break;
    case ID_PASTE:
        if (editing) m_edit->paste();
        break;
    // An unknown id returns before the focus is moved. The other commands give the focus back to
    // the text, even after a cancelled dialog.
    default: return;
    }
    m_edit->setFocus();
}

void CRichTextEditor::ToggleEffect(int id)
{
    // The format at the cursor decides the direction for the whole selection, so a mixed one
    // becomes uniform. Only the toggled property is put into f, and merging therefore leaves
    // fonts, colours and the other effects alone. Weights from DemiBold up count as bold and go
    // back to Normal.
    QTextCursor c = m_edit->textCursor();
    QTextCharFormat cur = c.charFormat();
    QTextCharFormat f;
    if (id == ID_BOLD) f.setFontWeight(cur.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
    if (id == ID_ITALIC) f.setFontItalic(!cur.fontItalic());
    if (id == ID_UNDERLINE) f.setFontUnderline(!cur.fontUnderline());
    c.mergeCharFormat(f);
    m_edit->mergeCurrentCharFormat(f);
}

void CRichTextEditor::SetAlignment(Qt::Alignment a)
{
    m_edit->setAlignment(a);
}

// The first selected paragraph decides: if it is in a list, list items in the selection leave
// their lists; if not, the selection becomes one new disc list. A selection that ends at the very
// start of a paragraph includes that paragraph.
void CRichTextEditor::ToggleBullets()
{
    QTextCursor c = m_edit->textCursor();
    QTextBlock first = m_edit->document()->findBlock(c.selectionStart());
    QTextBlock last = m_edit->document()->findBlock(c.selectionEnd());
    // The edit block makes all the changes below one undo step, so it has to be closed on both
    // branches.
    c.beginEditBlock();
    if (first.textList()) {
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            if (QTextList* l = b.textList()) {
                l->remove(b);
                QTextCursor bc(b);
                // Read after remove(), so that the format no longer carries the list;
                // setBlockFormat() replaces the whole format and would otherwise bring it back.
                // The indent is reset because remove() adds the list's indent to the paragraph's
                // own.
                QTextBlockFormat bf = b.blockFormat();
                bf.setIndent(0);
                bc.setBlockFormat(bf);
            }
            if (b == last) break;
        }
    } else {
        QTextListFormat lf;
        lf.setStyle(QTextListFormat::ListDisc);
        lf.setIndent(1);
        c.createList(lf);
    }
    c.endEditBlock();
}

void CRichTextEditor::ChooseFont()
{
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, m_edit->currentFont(), this);
    if (!ok) return;
    QTextCharFormat f;
    // setFont() fills in the font's properties together, so the choice also replaces bold, italic
    // and underline in the selection.
    f.setFont(font);
    m_edit->mergeCurrentCharFormat(f);
}

void CRichTextEditor::ChooseColor()
{
    QColor c = QColorDialog::getColor(m_edit->textColor(), this);
    // A cancelled colour dialog returns an invalid colour.
    if (!c.isValid()) return;
    QTextCharFormat f;
    f.setForeground(c);
    m_edit->mergeCurrentCharFormat(f);
}

CString CRichTextEditor::GetSelectedText() const
{
    // Qt returns paragraph ends as U+2029 and line breaks as U+2028, with U+FFFC standing for a
    // picture. The first two become "\n" and the last is dropped, so a selected picture yields an
    // empty string.
    QString text = m_edit->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.remove(QChar::ObjectReplacementCharacter);
    return CString(text.toStdU16String());
}

void CRichTextEditor::Copy()
{
    CString text = GetSelectedText();
    // With nothing but a picture selected, or no selection, the clipboard keeps what it had.
    if (!text.IsEmpty()) QApplication::clipboard()->setText(QString::fromStdU16String(text.str()));
}

// The file is read in full before the edit is touched, so a failed read cannot lose the text. The
// size passed to the read is 64 * 1,048,576 = 67,108,864 bytes.
bool CRichTextEditor::OpenFile(const QString& path)
{
    std::vector<BYTE> bytes;
    try {
        // A pipe or a device is refused before it is opened for reading.
        bytes = ReadWholeFile(path.toStdString(), size_t(64) << 20);
    } catch (const CFileException& e) {
        m_error = QString::fromStdString(e.what());
        return false;
    }
    if (IsTextPath(path)) {
        m_edit->setPlainText(QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        m_error.clear();
        return true;
    }
    // Each byte is widened to one UTF-16 unit without decoding: 0xE9 arrives at the reader as
    // 0x00E9.
    std::u16string wide(bytes.begin(), bytes.end());
    if (!Show(wide, richtext::RtfEnd::MustClose)) {
        // Puts the path before the reason that Show() has just stored. Both values go into one
        // arg() call, so a "%2" inside the path is not taken for a placeholder.
        m_error = QString("%1: %2").arg(path, m_error);
        return false;
    }
    return true;
}

bool CRichTextEditor::SaveFile(const QString& path) const
{
    QByteArray bytes;
    if (IsTextPath(path))
        bytes = richtext::PlainText(*m_edit->document()).toUtf8();
    else
        bytes = QByteArray::fromStdString(richtext::WriteRtf(*m_edit->document()));
    QFile f(path);
    // The bytes are complete before the file is opened and truncated. A short write counts as
    // failure, and flush() brings out errors of buffered data while they can still be reported.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        m_error = QString("Cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    m_error.clear();
    return true;
}

bool CRichTextEditor::InsertImageFile(const QString& path)
{
    QImage img(path);
    if (img.isNull()) {
        m_error = QString("%1 is not a picture that can be read.").arg(path);
        return false;
    }
    InsertImage(img);
    return true;
}

void CRichTextEditor::InsertImage(const QImage& img)
{
    // The counter goes up before use and is not reset by a load, so names run editorpict:1,
    // editorpict:2 and so on without repeats in one editor.
    QUrl name(QString("editorpict:%1").arg(++m_pictures));
    // The text holds only the name, so the picture must be registered under it in the same
    // document before the insertion refers to it.
    m_edit->document()->addResource(QTextDocument::ImageResource, name, img);
    QTextImageFormat f;
    f.setName(name.toString());
    f.setWidth(img.width());
    f.setHeight(img.height());
    m_edit->textCursor().insertImage(f);
    m_error.clear();
}
