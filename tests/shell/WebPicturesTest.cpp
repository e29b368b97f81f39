// Pictures of web links: fetched from a server of the test's own on the
// loopback address, kept only when the answer is a picture, and the web
// pages among the links handed to the desktop instead.
#include "framework/core/WebPictures.h"
#include "AppFixture.h"
#include "WindowFixtures.h"
#include "document/ui/RichTextDlg.h"
#include "framework/core/Shell.h"
#include "framework/ui/QtStrings.h"
#include "framework/ui/TearSession.h"
#include "picture/bitmaps/PLWinBmp.h"
#include "shell/CorvinTabApp.h"
#include "shell/dialogs/FacsimileLinksDlg.h"
#include "support/ModalDialogs.h"
#include "support/Patience.h"
#include "view/pages/DocumentPages.h"
#include "view/pages/PLViewerDoc.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Encodes a one-colour picture of the given size as PNG bytes in memory, without touching the
// disk. Equal sizes give equal bytes, so a test may call it again to work out what the server sent
// or how long it was.
QByteArray Png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(120, 80, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers GET requests from a table of paths; a path it does not know is
// left without an answer. Runs on the test's own event loop.
class PictureServer {
public:
    // One table entry. An initialiser of three values, such as {200, png, {}}, leaves the delay at
    // 0 and the declared length at -1, which means the body's own length is sent.
    struct Answer {
        int status;
        QByteArray body;
        QByteArray location;     // a Location header when not empty
        int delayMs = 0;         // the answer waits this long
        int declaredLength = -1; // a Content-Length other than the body's
    };
    PictureServer()
    {
        // No port is named, so the system picks a free one. Url() must therefore ask the server
        // for its port, and test runs side by side do not collide.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // The signal does not carry the socket, so the loop takes each connection that is
            // waiting until none is left.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString Url(const QString& path) const
    {
        return QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    QMap<QString, Answer> answers;
    // Counts complete requests by path, those left unanswered included. Paths reached by a
    // redirect are counted under their own name.
    QMap<QString, int> requests;

private:
    // Collects what has arrived on the socket and acts only once the blank line ending the headers
    // is there, as a request may come in pieces. The path is the second word: "GET /scan.png
    // HTTP/1.1" gives "/scan.png".
    void Serve(QTcpSocket* socket)
    {
        QByteArray& got = m_pending[socket];
        got += socket->readAll();
        if (!got.contains("\r\n\r\n")) return;
        const QString path = QString::fromLatin1(got.split(' ').value(1));
        // The text is dropped once the path is read, so a later read on this socket starts from
        // nothing.
        m_pending.remove(socket);
        ++requests[path];
        if (!answers.contains(path)) return; // never answered
        // A copy, because the reply is built later from the timer, when the table may have
        // changed.
        const Answer a = answers[path];
        const QPointer<QTcpSocket> alive(socket);
        // Even a delay of 0 goes through the event loop. The socket is the timer's context, so a
        // client that gives up and has its socket deleted cancels the reply.
        QTimer::singleShot(a.delayMs, socket, [a, alive] {
            if (!alive) return;
            // A declared length above the body's makes the client wait for bytes that never come:
            // 100000 declared for a small PNG ends in a connection closed too early.
            const qsizetype length = a.declaredLength >= 0 ? a.declaredLength : a.body.size();
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) +
                               " X\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n";
            if (!a.location.isEmpty()) reply += "Location: " + a.location + "\r\n";
            alive->write(reply + "\r\n" + a.body);
            // Closes only after the bytes already written have gone out, so the reply is not cut
            // off.
            alive->disconnectFromHost();
        });
    }
    QTcpServer m_server;
    QMap<QTcpSocket*, QByteArray> m_pending;
};

using window::RecordingShell;

// The application's picture service over a fresh cache folder.
struct WebApp {
    // The cache folder is set before the application is installed as the picture service, so that
    // no fetch can go to another folder. It lies inside a temporary folder, and each test starts
    // with nothing cached.
    WebApp()
    {
        app.m_pictureCacheFolder = cache.path() + "/pictures";
        SetWebPictures(&app);
    }
    // Runs before the members are destroyed, so the global service never points at an application
    // that is gone.
    ~WebApp() { SetWebPictures(nullptr); }
    QTemporaryDir cache;
    window::ScriptedPrompts prompts;
    RecordingShell shell;
    CCorvinTabApp app;
};

} // namespace

// Runs each answer through LocalCopy and checks the requests made, the cache file and the message.
// Counts add up over the whole test, so the order of the cases matters.
TEST(WebPictures, OnlyAPictureAnsweredWithOkIsKept)
{
    PictureServer server;
    const QByteArray png = Png(30, 20);
    // "/twice.png" leads to "/again.png" and from there to "/scan.png". The second hop must be
    // refused, so "/scan.png" keeps the single request of its own case.
    server.answers = {
        {"/scan.png", {200, png, {}}},
        {"/moved.png", {302, "", "/scan2.png"}},
        {"/scan2.png", {200, png, {}}},
        {"/twice.png", {301, "", "/again.png"}},
        {"/again.png", {302, "", "/scan.png"}},
        {"/elsewhere.png", {303, "", "ftp://127.0.0.1/scan.png"}},
        {"/missing.png", {404, "<html>not here</html>", {}}},
        {"/page.png", {200, "<html>a page</html>", {}}},
        {"/locked.png", {401, "", {}}},
    };
    struct Case {
        const char* path;
        const char* failure; // empty: fetched
        int requests;
    };
    const Case cases[] = {
        {"/scan.png", "", 1},
        {"/moved.png", "", 1},
        {"/twice.png", "the server redirected it more than once", 1},
        {"/elsewhere.png", "the server sent it to an address that is not http(s)", 1},
        {"/missing.png", "the server answered 404", 1},
        {"/page.png", "what the server sent is not a picture this program reads", 1},
        {"/locked.png", "the server asks for a password", 1},
    };
    WebApp web;
    for (const Case& c : cases) {
        const QString url = server.Url(c.path);
        // Cleared for each case, so that the single message expected below can only come from this
        // fetch.
        web.prompts.messages.clear();
        const CString local = WebPictures().LocalCopy(ToCString(url), true);
        // The copy is filed under the address asked for, not the one redirected to: "/moved.png"
        // has its own cache file though the bytes came from "/scan2.png".
        const QString target = web.app.PictureCachePath(url);
        EXPECT_EQ(server.requests.value(c.path), c.requests) << c.path;
        if (*c.failure) {
            EXPECT_TRUE(local.IsEmpty()) << c.path;
            EXPECT_FALSE(QFileInfo::exists(target)) << c.path;
            ASSERT_EQ(web.prompts.messages.size(), 1u) << c.path;
            EXPECT_EQ(web.prompts.messages[0],
                      ("Cannot fetch the picture " + url + ": " + c.failure + ".").toStdString());
        } else {
            EXPECT_EQ(ToQString(local), target)
                << c.path << ": " << (web.prompts.messages.empty() ? "" : web.prompts.messages[0]);
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), png);
            EXPECT_TRUE(web.prompts.messages.empty()) << c.path;
        }
    }
    // Both redirect targets were asked for once: the first led to a picture, the second to the
    // refusal.
    EXPECT_EQ(server.requests.value("/scan2.png"), 1);
    EXPECT_EQ(server.requests.value("/again.png"), 1);

    // Fetched once: a second use, and drawing, take the copy.
    EXPECT_FALSE(WebPictures().LocalCopy(ToCString(server.Url("/scan.png")), true).IsEmpty());
    EXPECT_FALSE(WebPictures().LocalCopy(ToCString(server.Url("/scan.png")), false).IsEmpty());
    EXPECT_EQ(server.requests.value("/scan.png"), 1);
    // Drawing never fetches.
    EXPECT_TRUE(WebPictures().LocalCopy(ToCString(server.Url("/never.png")), false).IsEmpty());
    EXPECT_EQ(server.requests.value("/never.png"), 0);
}

TEST(WebPictures, SameNameFromTwoPlacesIsTwoPicturesAndWebPagesGoToTheDesktop)
{
    PictureServer server;
    // The two pictures share a file name but differ in size, so a cache keyed by name alone would
    // return the first for both.
    server.answers = {{"/a/p1.png", {200, Png(10, 10), {}}}, {"/b/p1.png", {200, Png(12, 12), {}}}};
    WebApp web;
    const CString a = WebPictures().LocalCopy(ToCString(server.Url("/a/p1.png")), true);
    const CString b = WebPictures().LocalCopy(ToCString(server.Url("/b/p1.png")), true);
    ASSERT_FALSE(a.IsEmpty());
    ASSERT_FALSE(b.IsEmpty());
    EXPECT_NE(a, b);
    // Checks the content too: the second copy has the length of the 12 by 12 picture, not that of
    // the 10 by 10 one.
    EXPECT_EQ(QFileInfo(ToQString(b)).size(), Png(12, 12).size());

    // Not a picture's address: handed to the desktop, nothing fetched.
    QString page = server.Url("/notes.htm");
    EXPECT_FALSE(web.app.OpenURLDocument(page, web.app.PictureCachePath(page), false));
    EXPECT_EQ(web.shell.opened, std::vector<QString>{server.Url("/notes.htm")});
    EXPECT_EQ(server.requests.value("/notes.htm"), 0);
    // With the last argument true the page is not handed over again, so the list of opened
    // addresses stays at one.
    EXPECT_FALSE(web.app.OpenURLDocument(page, web.app.PictureCachePath(page), true));
    EXPECT_EQ(web.shell.opened.size(), 1u);
}

// Drives the session directly, without the application's cache or messages. In these cases code 1
// marks an address refused for its scheme and code 3 a transfer that failed.
TEST(WebPictures, SessionLimitsTheSchemeTheSizeAndTheTime)
{
    PictureServer server;
    // The 4000 extra bytes put the body over the 2048 byte limit however well the plain picture
    // compresses.
    server.answers = {{"/large.png", {200, Png(400, 400) + QByteArray(4000, 'x'), {}}},
                      // Each answer comes within the limit, both together do not.
                      {"/slow-hop.png", {302, {}, server.Url("/slow.png").toUtf8(), 400}},
                      {"/slow.png", {200, Png(8, 8), {}, 400}},
                      // The connection closes before the body is all there.
                      {"/short.png", {200, Png(8, 8), {}, 0, 100000}}};
    QTemporaryDir dir;
    const QString target = dir.path() + "/p.png";
    struct Case {
        QString url;
        int maxBytes, timeoutMs, code;
        QString error;
    };
    // The time limit covers the whole fetch, redirect included: "/slow-hop.png" takes 400 ms and
    // "/slow.png" another 400, and 800 is over the 600 allowed. "/silent.png" is not in the table
    // and so gets no answer.
    const Case cases[] = {
        {"ftp://127.0.0.1/p.png", 1 << 20, kPatienceMs, 1, "it is not an http or https address"},
        {"file:///etc/hosts.png", 1 << 20, kPatienceMs, 1, "it is not an http or https address"},
        {server.Url("/large.png"), 2 << 10, kPatienceMs, 3, "the picture is larger than 2048 bytes"},
        {server.Url("/silent.png"), 1 << 20, 300, 3, "no answer within 0.3 seconds"},
        {server.Url("/slow-hop.png"), 1 << 20, 600, 3, "no answer within 0.6 seconds"},
        {server.Url("/short.png"), 1 << 20, kPatienceMs, 3,
         QString("the server sent %1 of its 100000 bytes").arg(Png(8, 8).size())},
    };
    for (const Case& c : cases) {
        // A new session for each case, so no error or result carries over from the one before.
        CTearSession session;
        session.m_maxBytes = c.maxBytes;
        session.m_timeoutMs = c.timeoutMs;
        EXPECT_FALSE(session.TearFetchURL(c.url, target, nullptr)) << c.url.toStdString();
        EXPECT_EQ(session.m_errorCode, c.code) << c.url.toStdString();
        EXPECT_EQ(session.m_error, c.error) << c.url.toStdString();
        EXPECT_TRUE(session.m_resultPath.isEmpty());
        // A failed fetch must leave no file, not even the part that arrived, or it could later be
        // taken for a picture.
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

TEST(WebPictures, FacsimileLinkOpensTheFetchedPicture)
{
    PictureServer server;
    server.answers = {{"/folio1.png", {200, Png(64, 48), {}}}};
    WebApp web;
    CPellarkDoc doc;
    doc.m_sections.Add(new CSystemArray);
    doc.m_sections.m_current = 0;
    const CString link(server.Url("/folio1.png").toStdString());
    // Drawing before the fetch finds nothing and asks nothing of the server.
    EXPECT_TRUE(doc.ResolveImagePath(link).IsEmpty());
    ASSERT_TRUE(OpenFacsimile(doc, link));
    EXPECT_EQ(server.requests.value("/folio1.png"), 1);
    ASSERT_TRUE(GetFacsimileDocument(doc).GetBitmap());
    // The width is that of the served picture, which shows that the fetched file was decoded and
    // is the one on view.
    EXPECT_EQ(GetFacsimileDocument(doc).GetBitmap()->GetWidth(), 64);
    // The same call that found nothing before the fetch now finds the local copy.
    EXPECT_FALSE(doc.ResolveImagePath(link).IsEmpty());
    // A link the server does not have: one message, no second one.
    web.prompts.messages.clear();
    // Listed with a 404 on purpose: a path missing from the table gets no answer at all, and the
    // fetch would run into its time limit instead.
    server.answers["/gone.png"] = {404, "", {}};
    EXPECT_FALSE(OpenFacsimile(doc, ToCString(server.Url("/gone.png"))));
    EXPECT_EQ(web.prompts.messages.size(), 1u);
}

TEST(WebPictures, TheFacsimileListKeepsAPictureAndAWebLinkWithItsCaptionThroughSaveAndReopen)
{
    PictureServer server;
    // "/notes.png" is named like a picture but holds text, so only a look at the content can
    // refuse it.
    server.answers = {{"/folio2.png", {200, Png(40, 30), {}}}, {"/notes.png", {200, "plain words", {}}}};
    // The application started, as the dialog's picture chooser needs it.
    window::OpenApp web("facsimiles.plk", {1}, 1);
    ASSERT_TRUE(web.ok);
    RecordingShell shell;
    const QString picture = web.dir.path() + "/folio1.png";
    ASSERT_TRUE(QImage::fromData(Png(20, 10)).save(picture));
    const QString url = server.Url("/folio2.png");
    CPellarkDoc& doc = *web.doc;
    CFacsimileListDlg& links = doc.GetCurrentSection()->m_facsimiles;

    // Answers in order: the address typed, the picture chosen.
    web.prompts.files = {url, picture};
    // Set up before EditFacsimileLinks opens the dialog, because that call does not return until
    // the dialog closes. The steps run while it is open.
    modal::WhenShown<CFacsimileLinksDlg>([&](CFacsimileLinksDlg& d) {
        QListWidget* list = d.List();
        modal::Control<QPushButton>(d, "Add HTTP Link")->click();
        modal::Control<QPushButton>(d, "Add")->click();
        modal::Control<QPushButton>(d, "Add")->click(); // cancelled: nothing added
        EXPECT_EQ(list->count(), 2);
        list->setCurrentRow(0);
        // The caption editor is a second modal dialog inside the first, so its steps too must be
        // ready before the "Edit caption" click.
        modal::WhenShown<CRichTextDlg>([](CRichTextDlg& editor) {
            QTest::keyClicks(modal::Control<QTextEdit>(editor, "Rich text"), "Folio 2 recto");
            QTest::mouseClick(modal::Control<QPushButton>(editor, "OK"), Qt::LeftButton);
        });
        modal::Control<QPushButton>(d, "Edit caption")->click();
        // Emptied so that the check below sees only what "View image" hands to the desktop, here
        // the web address itself.
        shell.opened.clear();
        modal::Control<QPushButton>(d, "View image")->click();
        EXPECT_EQ(shell.opened, std::vector<QString>{url});
        modal::Control<QPushButton>(d, "OK")->click();
    });
    ASSERT_TRUE(EditFacsimileLinks(links, nullptr));

    const std::string path = web.path;
    ASSERT_TRUE(doc.OnSaveDocument(path));
    // A second document read from the file, so the checks below see what was saved and not what is
    // still in memory.
    CPellarkDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    const CFacsimileListDlg& back = reopened.GetCurrentSection()->m_facsimiles;
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(ToQString(back.GetImagePath(0)), url);
    EXPECT_EQ(ToQString(back.GetImagePath(1)), picture);
    // Looks for the words inside the caption instead of comparing the whole, as it comes from a
    // rich text editor and may carry formatting.
    EXPECT_NE(back.m_captions.GetAt(0).ToUtf8().find("Folio 2 recto"), std::string::npos);
    EXPECT_TRUE(back.m_captions.GetAt(1).IsEmpty());
    EXPECT_EQ(back.CountPictureLinks(), 2);

    // Both open in the facsimile view: the web picture fetched once.
    for (int i : {0, 1, 0}) ASSERT_TRUE(OpenSectionFacsimile(reopened, i)) << i;
    EXPECT_EQ(server.requests.value("/folio2.png"), 1);

    // Deleting one keeps the other with its caption.
    modal::WhenShown<CFacsimileLinksDlg>([](CFacsimileLinksDlg& d) {
        d.List()->setCurrentRow(1);
        modal::Control<QPushButton>(d, "Delete")->click();
        modal::Control<QPushButton>(d, "OK")->click();
    });
    CFacsimileListDlg& kept = reopened.GetCurrentSection()->m_facsimiles;
    ASSERT_TRUE(EditFacsimileLinks(kept, nullptr));
    ASSERT_EQ(kept.GetCount(), 1);
    EXPECT_NE(kept.m_captions.GetAt(0).ToUtf8().find("Folio 2 recto"), std::string::npos);

    // A link whose answer is not a picture is refused with why, and shows nothing.
    web.prompts.messages.clear();
    const QString words = server.Url("/notes.png");
    EXPECT_FALSE(OpenFacsimile(reopened, ToCString(words)));
    ASSERT_EQ(web.prompts.messages.size(), 1u);
    EXPECT_EQ(web.prompts.messages[0],
              ("Cannot fetch the picture " + words + ": what the server sent is not a picture this program reads.")
                  .toStdString());
}
