#include "Unit1.h"
#include "Unit2.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char* argv[])
{
    vcl::TApplication application(argc, argv);
    try {
        vcl::Application->Initialize();
        vcl::Application->SetTitle(QStringLiteral("Vokrinta"));
        vcl::Application->CreateForm(Form1);
        vcl::Application->CreateForm(Form2);
        return vcl::Application->Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vokrinta: %s\n", e.what());
        return EXIT_FAILURE;
    }
}
