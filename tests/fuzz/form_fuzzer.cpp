// libFuzzer target for the form-resource reader. Each input is the text of a resource.
//
// The parse stage (vcl::parseForm, the portable core) must give a tree or throw EFormError,
// whatever the bytes. With VOKRINTA_FUZZ_LOAD (form_fuzzer, on the Qt port) a text that
// parses is also loaded the way the program loads its forms: into the program's own TForm1,
// or TForm2 when the root object is of that class, through their real bindings, on Qt's
// offscreen platform, so that the builder, the controls' setters and their widgets see it
// too. Any other exception, a crash or a sanitizer report is a finding.

#include "FormParser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#ifdef VOKRINTA_FUZZ_LOAD
#include "Unit1.h"
#include "Unit2.h"
#include "Vcl.h"

#include <QByteArray>

namespace {

template <class Form>
void load(std::string_view text, const char* resourceName)
{
    Form form;
    vcl::loadForm(form, Form::formClass().bind(form), resourceName, text);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libFuzzer's options are not the program's; and no display is ever used.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    static int argc = 1;
    static char name[] = "form_fuzzer";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics may be gone by the time a static would be.
    auto* application = new vcl::TApplication(argc, argv);
    application->Initialize();
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vcl::FormObject root;
    try {
        root = vcl::parseForm(text, "FUZZ");
    } catch (const vcl::EFormError&) {
        return 0;
    }
#ifdef VOKRINTA_FUZZ_LOAD
    try {
        if (root.className == "TForm2")
            load<TForm2>(text, "TFORM2");
        else
            load<TForm1>(text, "TFORM1");
    } catch (const vcl::EFormError&) {
    }
#endif
    return 0;
}
