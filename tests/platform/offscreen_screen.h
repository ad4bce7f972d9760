#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

/// An offscreen screen for a child process.
struct OffscreenScreen {
    QSize size { 1024, 768 }; // in device pixels
    QString scale = "1";
    /// The dots an inch fonts render at. Where not 96, Qt's scaling stays off,
    /// so that the dots reach the fonts' pixel sizes instead of becoming a
    /// scale factor. With the Debian fonts the program installs, the forms'
    /// 8-point font (DejaVu Sans Condensed) is 13 pixels high at 96, 26 at
    /// 204, 14 at 108 and 10 at 84.
    int logicalDpi = 96;
};

/// The environment for a child process whose windows go to screen, with the
/// screen's configuration written into folder; an empty environment where
/// that file cannot be written. A screen of a chosen size needs a process of
/// its own: Qt reads it once, when the application starts.
inline QProcessEnvironment offscreenScreenEnvironment(const QTemporaryDir& folder, const OffscreenScreen& screen)
{
    QFile config(folder.filePath("screen.json"));
    if (!config.open(QIODevice::WriteOnly))
        return {};
    config.write(QStringLiteral(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": %1, "height": %2,
            "logicalDpi": %3, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(screen.size.width())
                     .arg(screen.size.height())
                     .arg(screen.logicalDpi)
                     .toUtf8());
    config.close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    environment.insert("QT_SCALE_FACTOR", screen.scale);
    if (screen.logicalDpi != 96)
        environment.insert("QT_ENABLE_HIGHDPI_SCALING", "0");
    return environment;
}

inline QProcessEnvironment offscreenScreenEnvironment(const QTemporaryDir& folder, QSize size, const QString& scale)
{
    return offscreenScreenEnvironment(folder, OffscreenScreen { .size = size, .scale = scale });
}

/// Runs this test program again with arguments in environment and gives
/// what it printed on its standard output, split at white space; nothing
/// where it did not end with 0 within a minute.
inline QStringList childOutput(const QProcessEnvironment& environment, const QStringList& arguments)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return {};
    return QString::fromUtf8(child.readAllStandardOutput())
        .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}
