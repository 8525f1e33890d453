#pragma once

#include "FormReader.h"
#include "Types.h"
#include "VersionInfo.h"

#include <memory>
#include <vector>

namespace vcl {

class TForm;

namespace port {
class Platform;
}

// The one application object: it owns every form, the first form it creates is the main
// window, and closing the main window ends the run.
class TApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // Answers --help and --version (and ends the process), connects to the display, and sets
    // up the style and the fonts; throws EStartupError. The program's VERSIONINFO, if it
    // carries one, names it to the desktop (see VersionInfo.h).
    void Initialize();

    // The program's name on the desktop (taskbars, window classes); window titles stay the
    // forms' own captions.
    String Title() const { return title_; }
    void SetTitle(const String& value);

    // Creates a form of class Form, stores it in `reference` before it loads, loads its
    // layout from its form resource and runs its OnCreate.
    template <class Form>
    void CreateForm(Form*& reference)
    {
        auto form = std::make_unique<Form>();
        Form& created = *form;
        reference = form.get();
        adopt(std::move(form));
        loadForm(created, Form::formClass().bind(created));
        created.DoCreate();
    }

    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and dispatches events until the application terminates. Returns
    // the process's exit status.
    int Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Tells the user what escaped an event handler; the loop goes on.
    void ShowException(const String& message);

    // The window system's side, once Initialize has started it; null before.
    port::Platform* platform() const { return platform_.get(); }

private:
    void adopt(std::unique_ptr<TForm> form);

    int& argc_;
    char** argv_;
    std::unique_ptr<port::Platform> platform_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    String title_;
    bool namedByVersionInfo_ = false;
    bool terminated_ = false;
};

extern TApplication* Application;

} // namespace vcl
