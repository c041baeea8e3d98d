#pragma once
// A prompt handler for tests: records every prompt and answers from a script.

#include "model/prompt.h"

#include <deque>
#include <vector>

struct RecordedPrompt {
    QString kind;  // "message", "question", "open", "save", "choose"
    QString title;
    QString text;
    QStringList filters = {};  // of open and save
    QString selected = {};     // the filter an open or save dialog starts on
};

class RecordingPrompt : public prompt::Handler {
public:
    RecordingPrompt() { prompt::install(this); }
    ~RecordingPrompt() override { prompt::install(nullptr); }

    std::vector<RecordedPrompt> asked;
    std::deque<int> buttons;                // answers of message/question (default: Ok)
    std::deque<prompt::FileChoice> files;   // answers of open/save (default: rejected)
    std::deque<int> items;                  // answers of chooseItem (default: -1)
    std::vector<QStringList> lists;         // the items each chooseItem offered

    int message(prompt::Icon, const QString& title, const QString& text, int, int) override
    {
        asked.push_back({"message", title, text});
        return next(buttons, int(prompt::Ok));
    }
    int question(const QString& title, const QString& text, int, int) override
    {
        asked.push_back({"question", title, text});
        return next(buttons, int(prompt::Ok));
    }
    prompt::FileChoice openFile(const QString& title, const QString& dir, const QStringList& filters,
                                const QString& selected) override
    {
        asked.push_back({"open", title, dir, filters, selected});
        return next(files, prompt::FileChoice{});
    }
    prompt::FileChoice saveFile(const QString& title, const QString& dir, const QStringList& filters,
                                const QString& selected) override
    {
        asked.push_back({"save", title, dir, filters, selected});
        return next(files, prompt::FileChoice{});
    }
    int chooseItem(const QString& title, const QString& label, const QStringList& offered,
                   int) override
    {
        asked.push_back({"choose", title, label});
        lists.push_back(offered);
        return next(items, -1);
    }

private:
    template <typename T>
    static T next(std::deque<T>& q, T fallback)
    {
        if (q.empty())
            return fallback;
        T v = q.front();
        q.pop_front();
        return v;
    }
};
