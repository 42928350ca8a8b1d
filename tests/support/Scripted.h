#pragma once
// Scripted prompt service and recording launcher for tests: installed for the lifetime of the
// object, they record what the code asked or started and give the answers the test queued.
#include "Launcher.h"
#include "Prompt.h"

#include <QList>
#include <QTemporaryDir>
#include <deque>

namespace testsupport {

/// PATH pointing at an empty folder for the lifetime of the object (no outside program found there).
struct EmptyPath {
    QTemporaryDir empty;
    QByteArray saved = qgetenv("PATH");
    EmptyPath() { qputenv("PATH", empty.path().toLocal8Bit()); }
    ~EmptyPath() { qputenv("PATH", saved); }
};

class ScriptedPrompts : public prompt::Service {
public:
    ScriptedPrompts() { prompt::install(this); }
    ~ScriptedPrompts() override { prompt::install(nullptr); }

    /// Queues the answer to the next prompt; without a queued answer a prompt gets its default
    /// button (and an input box its proposed text).
    void answer(prompt::Button button, const QString& text = {}) { queue_.push_back({button, text}); }
    void yes() { answer(prompt::Button::Yes); }
    void no() { answer(prompt::Button::No); }

    /// Everything asked so far, in order.
    QList<prompt::Request> asked;
    /// The texts asked so far.
    QStringList texts() const {
        QStringList t;
        for (const auto& r : asked) t << r.text;
        return t;
    }
    bool wasAsked(const QString& textPart) const {
        for (const auto& r : asked)
            if (r.text.contains(textPart)) return true;
        return false;
    }

    prompt::Answer ask(const prompt::Request& r) override {
        asked << r;
        if (!queue_.empty()) {
            prompt::Answer a = queue_.front();
            queue_.pop_front();
            return a;
        }
        prompt::Answer a;
        a.button = r.defaultButton != prompt::Button::None ? r.defaultButton : prompt::Button::Ok;
        if (r.kind == prompt::Kind::Input) a.text = r.value;
        return a;
    }

private:
    std::deque<prompt::Answer> queue_;
};

class RecordingLauncher : public launcher::Service {
public:
    RecordingLauncher() { launcher::install(this); }
    ~RecordingLauncher() override { launcher::install(nullptr); }

    struct Call {
        launcher::Command command;
        bool waited;
    };
    QList<Call> calls;
    int exitCode = 0;
    QStringList commandLines() const {
        QStringList l;
        for (const auto& c : calls) l << c.command.commandLine();
        return l;
    }

    bool start(const launcher::Command& c) override {
        calls << Call{c, false};
        return true;
    }
    int runAndWait(const launcher::Command& c) override {
        calls << Call{c, true};
        return exitCode;
    }
};

} // namespace testsupport
