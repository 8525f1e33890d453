/*
 * Start-up in order: initialize, set the title, then create the question window and the prompt.
 */
#include "Program.h"

#include "Unit1.h"
#include "Unit2.h"

void startProgram()
{
    vcl::Application->Initialize();
    vcl::Application->SetTitle("Vokrinta");
    vcl::Application->CreateForm(Form1);
    vcl::Application->CreateForm(Form2);
}
