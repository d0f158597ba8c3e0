// The components written back as a host's definition.

#include "SetupCtrls/SetupCtrls.h"

#include "support/StoredTree.h"
#include "vcl/Storing.h"
#include "vcl/TypInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A fresh component writes only what has no declared default: a default
// that is not what the class starts with would be left out and read back
// wrong.
TEST(SetupCtrlsStoring, DeclaredDefaultsAreWhatAFreshComponentHas)
{
  for (const TClassInfo* info : {&TBoardImage::StaticClassInfo(), &TBoardHighlight::StaticClassInfo(),
           &TRadioPanel::StaticClassInfo(), &TSetupSupporter::StaticClassInfo()}) {
    SCOPED_TRACE(std::string(info->Name()));
    RegisterClass(*info);
    const std::unique_ptr<TComponent> fresh(info->Create(nullptr));
    for (const TStoredProperty& stored : StoreComponent(*fresh).properties)
      EXPECT_FALSE(info->FindProperty(stored.name)->DefaultText())
          << stored.name << " = " << ValueText(stored.value) << " is not its default";
  }
}

// Pixels drawn in place have no stored form to write.
TEST(SetupCtrlsStoring, RefusesAPictureWithoutAStoredForm)
{
  RegisterClass(TForm::StaticClassInfo());
  RegisterClass(TBoardImage::StaticClassInfo());
  TForm host(nullptr);
  host.SetName("Host");
  auto* board = new TBoardImage(&host);
  board->SetName("Board");
  board->SetParent(&host);
  board->Picture()->Bitmap()->SetSize(4, 4);
  try {
    StoreComponent(host);
    ADD_FAILURE() << "stored";
  } catch (const EWriteError& error) {
    EXPECT_EQ(error.Message(), "Host.Board.Picture.Data: A TBitmap picture cannot be stored");
  }
}

} // namespace
