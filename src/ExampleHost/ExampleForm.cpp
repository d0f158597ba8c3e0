#include "ExampleHost/ExampleForm.h"

#include "LLKPXWDM/LLKPXWDM.h"

#include <charconv>
#include <iterator>
#include <optional>
#include <sstream>

TExampleForm* ExampleForm = nullptr;

namespace {

// The channels read are those of the first card; its A/D converter turns
// 0 to 10 V into 12 bits, selected and read through two of its registers.
constexpr std::int32_t CalibratedCard = 0;
constexpr std::uint32_t AdChannelSelectOffset = 0x04;
constexpr std::uint32_t AdResultOffset = 0x06;
constexpr double AdFullScaleVolts = 10.0;
constexpr double AdCounts = 4096.0;

// A card count the library gets wrong was reported with the cards window;
// here it only means no card to read.
bool CardPresent()
{
  try {
    return LLKPXWDM::CardCount() > 0;
  } catch (const LLKPXWDM::ECardDriverError&) {
    return false;
  }
}

std::optional<std::uint16_t> ReadAdChannel(std::uint8_t channel)
{
  using namespace LLKPXWDM;
  if (RelOutPortB == nullptr || RelInPort == nullptr || !CardPresent())
    return std::nullopt;
  RelOutPortB(CalibratedCard, AdChannelSelectOffset, channel);
  return RelInPort(CalibratedCard, AdResultOffset);
}

// "0x0700 (4.375 V)". Formed without a stream: a pass forms one for every
// channel, ten times a second.
std::string ReadingText(std::uint16_t reading)
{
  constexpr char HexDigits[] = "0123456789ABCDEF";
  std::string text = "0x0000 (";
  for (std::size_t digit = 0; digit < 4; ++digit)
    text[5 - digit] = HexDigits[(reading >> (4 * digit)) & 0xF];
  const double volts = reading * AdFullScaleVolts / AdCounts;
  char number[16];
  const auto written = std::to_chars(std::begin(number), std::end(number), volts, std::chars_format::fixed, 3);
  text.append(number, written.ptr).append(" V)");
  return text;
}

std::string CardText(int cardIndex, std::uint32_t ioBase, std::uint32_t serialNumber)
{
  std::ostringstream text;
  text << "Card " << cardIndex << " at port " << std::uppercase << std::hex << ioBase << std::dec << ", serial "
       << serialNumber;
  return text.str();
}

}

TExampleForm::TExampleForm(TComponent* owner) : TForm(owner)
{
  PublishField("MainMenu1", &MainMenu1);
  PublishField("File1", &File1);
  PublishField("Exit1", &Exit1);
  PublishField("HiddenControl", &HiddenControl);
  PublishField("ChannelList", &ChannelList);
  PublishField("StartStopButton", &StartStopButton);
  PublishField("SetSup", &SetSup);
  PublishMethod<void(TObject*)>("FormCreate", this, &TExampleForm::FormCreate);
  PublishMethod<void(TObject*)>("Exit1Click", this, &TExampleForm::Exit1Click);
  PublishMethod<std::string(TObject*, int)>("GetCardString", this, &TExampleForm::GetCardString);
  PublishMethod<void(TObject*)>("BeginCalib", this, &TExampleForm::BeginCalib);
  PublishMethod<std::string(TObject*, std::uint8_t, bool&)>("GetCalibString", this, &TExampleForm::GetCalibString);
  PublishMethod<void(TObject*)>("StartButtonClick", this, &TExampleForm::StartButtonClick);
  PublishMethod<void(TObject*)>("StopButtonClick", this, &TExampleForm::StopButtonClick);
  RegisterClass(StaticClassInfo());
  InitFromResource("TEXAMPLEFORM");
}

// OnDestroy's handlers are this class's methods: they run while it is whole.
TExampleForm::~TExampleForm()
{
  DoDestroy();
}

const TClassInfo& TExampleForm::StaticClassInfo()
{
  static const TClassInfo info("TExampleForm", &TForm::StaticClassInfo(), FactoryOf<TExampleForm>(), {});
  return info;
}

void TExampleForm::FormCreate(TObject*)
{
  Application->OnIdle = TIdleEvent(SetSup, &TSetupSupporter::ApplicationIdle);
  SetSup->AddCalibControl(&ChannelList, &StartStopButton, &HiddenControl);
}

void TExampleForm::Exit1Click(TObject*)
{
  Close();
}

// A card the library cannot describe is left out of the list.
std::string TExampleForm::GetCardString(TObject*, int CardIndex)
{
  using namespace LLKPXWDM;
  std::uint32_t ioBase = 0;
  TKPXWDMCardInfo info{};
  if (QueryBARBase == nullptr || QueryCardInfo == nullptr || QueryBARBase(CardIndex, 0, &ioBase) != KPXWDM_OK ||
      QueryCardInfo(CardIndex, &info) != KPXWDM_OK)
    return "";
  return CardText(CardIndex, ioBase, info.SerialNumber);
}

// Calibration does not depend on the cards window having loaded the library.
// It asks once: a library that lacks an entry point would otherwise be
// loaded again at every pass.
void TExampleForm::BeginCalib(TObject*)
{
  if (FDriverRequested)
    return;
  FDriverRequested = true;
  LLKPXWDM::LoadDriver();
}

// Without a reading the flag stays as it is, so a pass without any asks the
// user what to do.
std::string TExampleForm::GetCalibString(TObject*, std::uint8_t Channel, bool& ItsAllBad)
{
  const std::optional<std::uint16_t> reading = ReadAdChannel(Channel);
  if (!reading)
    return "no reading";
  ItsAllBad = false;
  return ReadingText(*reading);
}

void TExampleForm::StartButtonClick(TObject*)
{
  SetSup->SetCalibrating(true);
  StartStopButton->SetCaption("Stop");
  StartStopButton->OnClick = TNotifyEvent(this, &TExampleForm::StopButtonClick);
}

void TExampleForm::StopButtonClick(TObject*)
{
  SetSup->SetCalibrating(false);
  StartStopButton->SetCaption("Start");
  StartStopButton->OnClick = TNotifyEvent(this, &TExampleForm::StartButtonClick);
}
