#include "Unit2.h"

#include "Placement.h"
#include "Random.h"

TForm2* Form2 = nullptr;

vcl::FormClass<TForm2> TForm2::formClass()
{
    return vcl::FormClass<TForm2>("TForm2")
        .VCL_FIELD(TForm2, Label1)
        .VCL_FIELD(TForm2, SpeedButton1)
        .VCL_FIELD(TForm2, SpeedButton2)
        .VCL_HANDLER(TForm2, SpeedButton2Click)
        .VCL_HANDLER(TForm2, SpeedButton1MouseMove);
}

void TForm2::SpeedButton2Click(vcl::TObject*)
{
    Close();
}

void TForm2::SpeedButton1MouseMove(vcl::TObject*, vcl::TShiftState, int, int)
{
    // Where the pointer is plays no part: every movement over the button is a jump.
    const quiz::Place place = quiz::nextPlace(quiz::processRandom());
    SpeedButton1->SetLeft(place.left);
    SpeedButton1->SetTop(place.top);
}
