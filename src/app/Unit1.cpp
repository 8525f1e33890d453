/*
 * Handles the question window: judges the chosen answers, shows or hides the verdict panel, opens
 * the prompt and seeds the random source.
 */
#include "Unit1.h"

#include "Quiz.h"
#include "Random.h"
#include "Unit2.h"

TForm1* Form1 = nullptr;

vcl::FormClass<TForm1> TForm1::formClass()
{
    // Registers the form's control fields and its four handlers with vcl under the class name
    // TForm1.
    return vcl::FormClass<TForm1>("TForm1")
        .VCL_FIELD(TForm1, Label1)
        .VCL_FIELD(TForm1, Label2)
        .VCL_FIELD(TForm1, Label3)
        .VCL_FIELD(TForm1, RadioButton1)
        .VCL_FIELD(TForm1, RadioButton2)
        .VCL_FIELD(TForm1, RadioButton3)
        .VCL_FIELD(TForm1, RadioButton4)
        .VCL_FIELD(TForm1, RadioButton5)
        .VCL_FIELD(TForm1, Button1)
        .VCL_FIELD(TForm1, Button2)
        .VCL_FIELD(TForm1, Panel1)
        .VCL_FIELD(TForm1, Button3)
        .VCL_FIELD(TForm1, Label4)
        .VCL_HANDLER(TForm1, Button1Click)
        .VCL_HANDLER(TForm1, Button3Click)
        .VCL_HANDLER(TForm1, Button2Click)
        .VCL_HANDLER(TForm1, FormCreate);
}

void TForm1::Button1Click(vcl::TObject*)
{
    const auto verdict =
        quiz::verdictFor({RadioButton1->Checked(), RadioButton2->Checked(), RadioButton3->Checked(),
                          RadioButton4->Checked(), RadioButton5->Checked()});
    // With no verdict, Label4 keeps its earlier caption, yet the panel is still shown.
    if (verdict)
        Label4->SetCaption(vcl::String(*verdict));
    // The focus stays where it was, under the panel.
    Panel1->SetVisible(true);
}

void TForm1::Button3Click(vcl::TObject*)
{
    Panel1->SetVisible(false);
}

void TForm1::Button2Click(vcl::TObject*)
{
    // Opens the prompt, whose «Да» button moves by the same random source.
    Form2->ShowModal();
}

void TForm1::FormCreate(vcl::TObject*)
{
    // Seeds the process-wide random source that the prompt's jumping button draws from.
    quiz::processRandom().seedFromClock();
}
