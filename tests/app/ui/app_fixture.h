#pragma once
// A main window in a temporary world: its own temporary directory (so the log
// and backup files are the test's), the test settings store, and the recording
// prompt handler so that no message box blocks.

#include "app/dlgExit.h"
#include "app/mainwindow.h"
#include "support/gui_app.h"
#include "support/recording_prompt.h"

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        QSettings(QStringLiteral("BriskoSoftware"), QStringLiteral("Zintary10")).clear();
    }
    void TearDown() override
    {
        if (window && window->isVisible())
            closeWith([](MydlgExit& d) { d.exit_button()->click(); });
        window.reset();
        qputenv("TMPDIR", oldTmp);
    }

    MainWindow& start()
    {
        window = std::make_unique<MainWindow>();
        window->show();
        return *window;
    }

    // Closes the window and answers the exit dialog with `answer` (which
    // clicks its buttons); returns whether the window closed.
    bool closeWith(std::function<void(MydlgExit&)> answer)
    {
        QTimer::singleShot(0, [answer] {
            if (auto* d = qobject_cast<MydlgExit*>(QApplication::activeModalWidget()))
                answer(*d);
        });
        return window->close();
    }

    QString privateDir() const
    {
        return tmp.path() + "/zintary-" + QString::number(getuid());
    }

    QTemporaryDir tmp;
    QByteArray oldTmp;
    RecordingPrompt prompts;
    std::unique_ptr<MainWindow> window;
};
