// The file dialog as shown: the usual places and the other dialog's folder in
// its side bar, a readable size, and no file's contents ever opened to show
// the list (a file that never answers a read would freeze it).
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/dialogs/TOpenDialog.h"
#include "platform/dialogs/TSaveDialog.h"
#include "platform/dialogs/typed_path_selection.h"

namespace {

// Runs check on the dialog Execute shows, then cancels it.
template <typename Check> void whileShown(TOpenDialog& dialog, Check check)
{
    QTimer::singleShot(0, [check] {
        auto* shown = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(shown != nullptr);
        check(*shown);
        shown->reject();
    });
    QVERIFY(!dialog.Execute());
}

} // namespace

class FileDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(home_.isValid());
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home_.filePath(".config").toUtf8());
    }

    void sideBarHoldsTheUsualPlacesAndTheOtherDialogsFolder()
    {
        QVERIFY(QDir(home_.path()).mkpath("Desktop"));
        QVERIFY(QDir(home_.path()).mkpath("Documents")); // no Downloads
        QVERIFY(QDir(home_.path()).mkpath("chosen"));
        QWidget owner;
        auto* open = new TOpenDialog(&owner);
        auto* save = new TSaveDialog(&owner);
        save->setFileName(home_.filePath("chosen/out.txt").toStdString());
        QList<QUrl> places;
        whileShown(*open, [&places](QFileDialog& shown) { places = shown.sidebarUrls(); });
        const auto folder = [this](const QString& name) { return QUrl::fromLocalFile(home_.filePath(name)); };
        QCOMPARE(places,
            (QList<QUrl> { QUrl("file:"), QUrl::fromLocalFile(home_.path()), folder("Desktop"), folder("Documents"),
                folder("chosen") }));
    }

    void opensAtAReadableSize()
    {
        TOpenDialog dialog;
        QSize size;
        whileShown(dialog, [&size](QFileDialog& shown) { size = shown.size(); });
        const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
        QVERIFY(size.width() >= area.width() * 13 / 20 || size.width() >= 1000);
        QVERIFY(size.height() >= area.height() * 3 / 5 || size.height() >= 700);
    }

    void filesTypedByNameNeverOpened()
    {
        // No name settles the type of these; their first bytes would.
        QTemporaryDir folder;
        const QStringList names { "picture", "script", "words" };
        const QList<QByteArray> contents { QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "#!/bin/sh\necho\n",
            "plain words\n" };
        const int watch = inotify_init1(IN_NONBLOCK);
        QVERIFY(watch >= 0);
        for (int i = 0; i < names.size(); ++i) {
            QFile file(folder.filePath(names[i]));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents[i]);
        }
        QVERIFY(inotify_add_watch(watch, folder.path().toLocal8Bit().constData(), IN_OPEN | IN_ACCESS) >= 0);

        TOpenDialog dialog;
        dialog.setFileName(folder.filePath("script").toStdString());
        QStringList types;
        whileShown(dialog, [&](QFileDialog& shown) {
            auto* view = shown.findChild<QTreeView*>("treeView");
            QVERIFY(view != nullptr);
            QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);
            for (int row = 0; row < 3; ++row)
                QTRY_VERIFY(!view->model()->index(row, 2, view->rootIndex()).data().toString().isEmpty());
            for (int row = 0; row < 3; ++row)
                types << view->model()->index(row, 2, view->rootIndex()).data().toString();
        });
        QCOMPARE(types.size(), 3);
        QCOMPARE(types[0], types[1]);
        QCOMPARE(types[1], types[2]);

        // The folder itself is listed (opened); no file in it is.
        char events[4096];
        const ssize_t length = read(watch, events, sizeof events);
        for (ssize_t at = 0; at > -1 && at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            QVERIFY2(event->len == 0, event->name);
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        close(watch);
    }

    void typedFullPathTaken_data()
    {
        QTest::addColumn<QString>("folderName");
        QTest::addColumn<bool>("saves");
        for (const char* name : { "w", "ab", "a b", "a&b",
                 "\xc3\xb1"
                 "and\xc3\xba" }) {
            QTest::addRow("open, in %s", name) << QString::fromUtf8(name) << false;
            QTest::addRow("save, in %s", name) << QString::fromUtf8(name) << true;
        }
    }

    void typedFullPathTaken()
    {
        // A full path typed while the dialog shows the file's own folder, whose
        // row is left selected as Qt's matching of the typed text can leave it
        // for a one-letter name: the typed path is what either dialog takes.
        // (Qt clears that row itself here; under a real X server it sometimes
        // does not, which the end-to-end test of the dialogs types into.)
        QFETCH(QString, folderName);
        QFETCH(bool, saves);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(folderName));
        const QString folder = root.filePath(folderName);
        QFile existing(folder + "/s.txt");
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();

        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(saves ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDirectory(folder);
        takeTypedPaths(dialog);
        dialog.show();
        auto* list = dialog.findChild<QListView*>("listView");
        auto* files = qobject_cast<QFileSystemModel*>(list->model());
        QTRY_COMPARE(files->rowCount(list->rootIndex()), 1);
        auto* nameEdit = dialog.findChild<QLineEdit*>("fileNameEdit");
        list->setFocus();
        QPushButton* accept
            = dialog.findChild<QDialogButtonBox*>()->button(saves ? QDialogButtonBox::Save : QDialogButtonBox::Open);

        for (const QString& typed : { folder + "/s.txt", folder + "/new.txt" }) {
            nameEdit->clear();
            list->selectionModel()->select(
                files->index(folder), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            nameEdit->setText(typed);
            QCOMPARE(dialog.selectedFiles(), QStringList { typed });
            QVERIFY(accept->isEnabled());
        }
    }

    void typedPathKeptWhileWindowInactive_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("saves");
        for (const char* name : { "s", "slow source",
                 "\xc3\xb1"
                 "and\xc3\xba.txt" }) {
            QTest::addRow("open, %s", name) << QString::fromUtf8(name) << false;
            QTest::addRow("save, %s", name) << QString::fromUtf8(name) << true;
        }
    }

    void typedPathKeptWhileWindowInactive()
    {
        // A full path typed into the field of a dialog whose window is not the
        // active one (under load the focus reaches it late), naming a file in
        // another folder than the one shown: Qt selects that file's row and
        // writes its bare name over the text, which names a file in the folder
        // shown. The path typed is what the dialog takes.
        QFETCH(QString, fileName);
        QFETCH(bool, saves);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath("shown"));
        QVERIFY(QDir(root.path()).mkpath("other"));
        const QString typed = root.filePath("other/" + fileName);
        QFile existing(typed);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();

        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(saves ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDirectory(root.filePath("shown"));
        takeTypedPaths(dialog);
        dialog.show();
        auto* nameEdit = dialog.findChild<QLineEdit*>("fileNameEdit");
        nameEdit->setFocus();
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY(!dialog.isActiveWindow());
        QCOMPARE(dialog.focusWidget(), nameEdit);
        QVERIFY(!nameEdit->hasFocus());

        for (const QChar letter : typed) // keyClicks takes Latin-1 alone
            QTest::sendKeyEvent(QTest::Click, nameEdit, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        QCOMPARE(nameEdit->text(), typed);
        QCOMPARE(dialog.selectedFiles(), QStringList { typed });
    }

private:
    QTemporaryDir home_;
};

QTEST_MAIN(FileDialogTest)
#include "file_dialog_test.moc"
