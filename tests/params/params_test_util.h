#pragma once
// Helpers of the parameter-store tests: a prompt handler that records what the
// engine tells the user, and parameter text written to a temporary file.

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <vector>

#include "model/prompt.h"

namespace partest {

inline std::string data_path(const std::string& name)
{
    return std::string(ZIN_TEST_DATA) + "/params/" + name;
}

struct Message {
    prompt::Icon icon;
    std::string title, text;
};

// Installed for its lifetime; records messages and answers OK.
class RecordingPrompt : public prompt::Handler {
public:
    RecordingPrompt() : previous(prompt::installed()) { prompt::install(this); }
    ~RecordingPrompt() override { prompt::install(previous); }

    int message(prompt::Icon icon, const QString& title, const QString& text, int, int) override
    {
        messages.push_back({icon, title.toStdString(), text.toStdString()});
        return prompt::Ok;
    }
    int question(const QString&, const QString&, int, int) override { return prompt::No; }
    prompt::FileChoice openFile(const QString&, const QString&, const QStringList&,
                                const QString&) override
    {
        return {};
    }
    prompt::FileChoice saveFile(const QString&, const QString&, const QStringList&,
                                const QString&) override
    {
        return {};
    }
    int chooseItem(const QString&, const QString&, const QStringList&, int) override { return -1; }

    std::vector<Message> messages;

private:
    prompt::Handler* previous;
};

// A folder that lives as long as the object, for parameter text.
class TempFiles {
public:
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string path =
            QDir(dir.path()).filePath(QString::fromStdString(name)).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string path() const { return dir.path().toStdString(); }

private:
    QTemporaryDir dir;
};

}  // namespace partest
