// The form description of the preview window: a sky-blue box with a black frame, the picture
// centred inside it.
#include "app/Lumivant_FrameUnit.h"

using vcl::create;

void TLumivant_Frame::CreateFromDescription()
{
    BeginLoading();
    Name = u"Lumivant_Frame";

    Left = 0;
    Top = 0;
    BorderIcons = TBorderIcons{};
    BorderStyle = bsNone;
    Caption = u"Lumivant_Frame";
    Color = clBtnFace;
    Font->Charset = DEFAULT_CHARSET;
    Font->Color = clWindowText;
    Font->Height = -11;
    Font->Name = u"Tahoma";
    ClientWidth = 400;
    ClientHeight = 400;
    Position = poDesigned;

    shp1 = create<TShape>(this, this, u"shp1", 0, 0, 400, 400);
    shp1->Align = alClient;
    shp1->Brush->Color = clSkyBlue;

    imgImage = create<TImage>(this, this, u"imgImage", 1, 1, 398, 398);
    imgImage->AlignWithMargins = true;
    imgImage->Margins->Left = 1;
    imgImage->Margins->Top = 1;
    imgImage->Margins->Right = 1;
    imgImage->Margins->Bottom = 1;
    imgImage->Align = alClient;
    imgImage->Center = true;

    EndLoading();
}
