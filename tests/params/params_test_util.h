#pragma once
// Helpers of the parameter-store tests: fixture paths and parameter text
// written to a temporary file (prompts are recorded by RecordingPrompt).

#include <QDir>
#include <QTemporaryDir>

#include <fstream>
#include <string>
#include <vector>

#include "support/recording_prompt.h"

namespace partest {

inline std::string data_path(const std::string& name)
{
    return std::string(ZIN_TEST_DATA) + "/params/" + name;
}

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
