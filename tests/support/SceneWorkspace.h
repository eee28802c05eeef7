#pragma once

#include "storage/UserPrompt.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/ApplWindow.h"

#include <memory>

// What every test of the browsing scene starts from: a fresh working
// directory and collection, the runtime files, Prompt answering in place of
// the user, and the main window. Made in init(), dropped in cleanup().
template <class Prompt> class SceneWorkspace {
public:
    SceneWorkspace()
    {
        TestSupport::openFreshDatabase();
        TestSupport::installRuntimeFiles();
        UserPrompt::install(&m_prompt);
        m_window = std::make_unique<ApplWindow>();
    }

    // The window goes while the collection is still open.
    ~SceneWorkspace()
    {
        m_window.reset();
        TestSupport::closeDatabase();
    }

    SceneWorkspace(const SceneWorkspace&) = delete;
    SceneWorkspace& operator=(const SceneWorkspace&) = delete;

    Prompt& prompt() { return m_prompt; }
    ApplWindow* window() const { return m_window.get(); }

private:
    TempWorkDir m_work;
    Prompt m_prompt;
    std::unique_ptr<ApplWindow> m_window;
};
