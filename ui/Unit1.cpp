#include "Unit1.h"

#include <QLabel>

#include "IntToStr.h"
#include "StrToInt.h"
#include "TApplication.h"

TForm1* Form1 = nullptr;

namespace {

// Labels keep the size of their caption, as they are designed to.
void FitToCaption(QLabel* label) {
    label->ensurePolished();  // the caption font comes from the style sheet
    label->resize(label->sizeHint());
}

}  // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent) {
    setupUi(this);
    for (QLabel* label : findChildren<QLabel*>()) FitToCaption(label);
}

void TForm1::SetButtonClick() {
    platform::Application->Dispatch([this] {
        // The parameter keeps the low 16 bits of the value; the port receives the low 8.
        WritePortByte(888, static_cast<std::int16_t>(platform::StrToInt(SetEdit->text())));
    });
}

void TForm1::GetButtonClick() {
    platform::Application->Dispatch([this] {
        ReturnLabel->setText(platform::IntToStr(ReadPortByte(888)));
        FitToCaption(ReturnLabel);
    });
}
