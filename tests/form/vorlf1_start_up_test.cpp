// Start-up with a stored layout that does not match the form: the program's
// own entry, run in a child process, says why on stderr and ends with exit
// code 1, rather than being stopped by an unhandled exception.
#include <QtTest>

class Vorlf1StartUpTest : public QObject {
    Q_OBJECT
private slots:
    void layoutMismatchEndsWithItsMessage()
    {
        QProcess program;
        program.start(QStringLiteral(PROGRAM_WITH_MISMATCHED_LAYOUT), {});
        QVERIFY(program.waitForFinished(30000));

        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QStringList lines = QString::fromLocal8Bit(program.readAllStandardError()).split('\n');
        QVERIFY2(lines.contains("Component buHelp has no field in the form"), qPrintable(lines.join('\n')));
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }
};

QTEST_MAIN(Vorlf1StartUpTest)
#include "vorlf1_start_up_test.moc"
