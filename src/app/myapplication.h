#pragma once
// The application object: a standard exception that escapes an event handler
// is logged and the event dropped, so that the program goes on.

#include <QApplication>

class MyApplication : public QApplication {
public:
    MyApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
