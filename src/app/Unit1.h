#pragma once

// The question window: the heading, the question, the five choices, and the panel that
// covers them all with the verdict.

#include "Vcl.h"

class TForm1 : public vcl::TForm {
public:
    vcl::TLabel* Label1 = nullptr;
    vcl::TLabel* Label2 = nullptr;
    vcl::TLabel* Label3 = nullptr;
    vcl::TRadioButton* RadioButton1 = nullptr;
    vcl::TRadioButton* RadioButton2 = nullptr;
    vcl::TRadioButton* RadioButton3 = nullptr;
    vcl::TRadioButton* RadioButton4 = nullptr;
    vcl::TRadioButton* RadioButton5 = nullptr;
    vcl::TButton* Button1 = nullptr;
    vcl::TButton* Button2 = nullptr;
    vcl::TPanel* Panel1 = nullptr;
    vcl::TButton* Button3 = nullptr;
    vcl::TLabel* Label4 = nullptr;

    void Button1Click(vcl::TObject* Sender);
    void Button3Click(vcl::TObject* Sender);
    void Button2Click(vcl::TObject* Sender);
    void FormCreate(vcl::TObject* Sender);

    static vcl::FormClass<TForm1> formClass();
};

extern TForm1* Form1;
