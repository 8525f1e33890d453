#pragma once

// The answer prompt: "Да" runs from the pointer, "Нет" closes it.

#include "Vcl.h"

class TForm2 : public vcl::TForm {
public:
    vcl::TLabel* Label1 = nullptr;
    vcl::TSpeedButton* SpeedButton1 = nullptr;
    vcl::TSpeedButton* SpeedButton2 = nullptr;

    void SpeedButton2Click(vcl::TObject* Sender);
    void SpeedButton1MouseMove(vcl::TObject* Sender, vcl::TShiftState Shift, int X, int Y);

    static vcl::FormClass<TForm2> formClass();
};

extern TForm2* Form2;
