/*
 * Builds the standard parts of a settings program on the main form: the header, the help and
 * technical-support windows and, when the host handles OnGetCardString, a cards window with its
 * menu item. ApplicationIdle starts RunSetup, which settles the card name first because captions
 * and texts are made from it, and ends by requesting the help window through FShowHelpPending and
 * the timer. The main form owns what is built; this component holds plain pointers, which
 * Notification clears, so code running after the setup has to test them for null.
 */
#include "SetupCtrls/SetupSupporter.h"

#include "LLKPXWDM/LLKPXWDM.h"
#include "vcl/Menus.h"
#include "vcl/Rtf.h"
#include "vcl/TypInfo.h"

#include <algorithm>

namespace {

// Converter for Channels: 255 passes, while 256 raises EReadError instead of wrapping to 0.
std::uint8_t AsByte(const TValue& value)
{
  const long long number = ValueAsInteger(value);
  if (number < 0 || number > 255)
    throw EReadError("Byte out of range: " + IntToStr(number));
  return static_cast<std::uint8_t>(number);
}

// The windows the setup builds: empty, staying on top, hidden.
template <typename T>
T* NewWindow(TCustomForm* mainForm, const char* name, const std::string& caption, TPosition position)
{
  // Owned by the main form and freed with it, so the setup never deletes a window itself.
  auto* window = new T(mainForm);
  window->SetName(name);
  window->SetCaption(caption);
  window->SetFormStyle(fsStayOnTop);
  window->SetPosition(position);
  return window;
}

// Owned by the form it will stand on.
TLabel* AddCentredBoldLabel(TCustomForm* form, const char* name, int points, const char* font)
{
  auto* label = new TLabel(form);
  label->SetName(name);
  label->SetAlign(alTop);
  label->SetAlignment(taCenter);
  // One change: an auto-sized label measures its caption at every change of
  // its font, and only the last font is worth measuring.
  TFont bold;
  // Starting from the label's own font keeps the attributes that are not set here.
  bold.Assign(label->Font());
  bold.SetSize(points);
  bold.SetName(font);
  bold.SetStyle({fsBold});
  label->Font()->Assign(&bold);
  // Handed back without a parent: the callers set the colour or caption first and attach the label
  // last.
  return label;
}

TMemo* AddReadOnlyMemo(TCustomForm* window, const char* name)
{
  auto* memo = new TMemo(window);
  memo->SetName(name);
  memo->SetBounds(8, 8, 305, 89);
  memo->SetReadOnly(true);
  memo->SetScrollBars(ssVertical);
  memo->SetParent(window);
  return memo;
}

TButton* AddCloseButton(TCustomForm* window, int left, TNotifyEvent onClick)
{
  auto* close = new TButton(window);
  close->SetName("CloseButton");
  // The memo ends at 8 + 89 = 97, so a top of 105 leaves a gap of 8 pixels below it.
  close->SetBounds(left, 105, 73, 25);
  // Lets Esc press the button.
  close->SetCancel(true);
  close->SetCaption("Close");
  close->SetTabOrder(0);
  close->OnClick = onClick;
  close->SetParent(window);
  return close;
}

// Fits the window to its children once, as the library's auto-size does.
void FitToChildren(TCustomForm* window)
{
  // Switching auto-size on does the fitting; switching it off again leaves the window free to be
  // resized by code or by the user.
  window->SetAutoSize(true);
  window->SetAutoSize(false);
}

}

TSetupSupporter::TSetupSupporter(TComponent* owner) : TComponent(owner)
{
  // A plain component has no window, so one is allocated to receive the timer's messages in
  // TimerWndProc. The destructor has to release it.
  FTimerWindow = AllocateHWnd(TWndMethod(this, &TSetupSupporter::TimerWndProc));
}

TSetupSupporter::~TSetupSupporter()
{
  // A host that goes before the first idle moment leaves no handler behind.
  if (Application != nullptr && Application->OnIdle.Data() == this)
    Application->OnIdle = nullptr;
  FCalibrating = false;
  // An exception leaving the destructor would end the program before the window below is released.
  try {
    UpdateTimer();
  } catch (const EOutOfResources&) {
    // Releasing the window ends any timer on it all the same.
  }
  DeallocateHWnd(FTimerWindow);
}

// The header and the windows belong to the main form; one that a host frees
// is forgotten here.
void TSetupSupporter::Notification(TComponent* component, TOperation operation)
{
  TComponent::Notification(component, operation);
  if (operation != opRemove)
    return;
  // The component is already being destroyed, so its address is only compared and nothing is
  // called on it.
  if (component == FHeaderLabel)
    FHeaderLabel = nullptr;
  if (component == FHelpForm)
    FHelpForm = nullptr;
  if (component == FTechForm)
    FTechForm = nullptr;
  if (component == FPCIForm)
    FPCIForm = nullptr;
}

const TClassInfo& TSetupSupporter::StaticClassInfo()
{
  using S = TSetupSupporter;
  static const TClassInfo info("TSetupSupporter", &TComponent::StaticClassInfo(), FactoryOf<TSetupSupporter>(),
      {
          {"CompanyName", Prop::Field(&S::CompanyName)},
          {"CardNameA", Prop::Field(&S::CardNameA)},
          {"CardNameB", Prop::Field(&S::CardNameB)},
          {"UseCardNameB", Prop::Field(&S::UseCardNameB).Default("False")},
          {"CallHow", Prop::Field(&S::CallHow)},
          {"MultiPort", Prop::Field(&S::MultiPort).Default("False")},
          {"Channels", Prop::Field(&S::Channels, AsByte)},
          {"ChangeButtons", Prop::Field(&S::ChangeButtons).Default("True")},
          {"bSeries", Prop::Field(&S::bSeries).Default("True")},
          {"OnBeginCalib", Prop::Event(&S::OnBeginCalib, &S::StoreOnBeginCalib)},
          {"OnGetCardString", Prop::Event(&S::OnGetCardString)},
          {"OnGetCalibString", Prop::Event(&S::OnGetCalibString)},
          {"OnStopButtonClick", Prop::Event(&S::OnStopButtonClick)},
          {"OnStartButtonClick", Prop::Event(&S::OnStartButtonClick)},
      });
  return info;
}

void TSetupSupporter::ApplicationIdle(TObject* Sender, bool&)
{
  // Removed before the setup runs, so that an exception or a further idle moment during the setup
  // cannot start it a second time.
  CheckedCast<TApplication>(Sender)->OnIdle = nullptr;
  RunSetup();
}

void TSetupSupporter::RunSetup()
{
  // A form open in the designer must not gain the header and windows as its own components.
  if (Designing())
    return;
  // Comes before the builders: the menu item, the cards window's caption and the help text all
  // read FCardName.
  FCardName = UseCardNameB ? CardNameB : CardNameA;
  TCustomForm* mainForm = Application->MainForm();
  BuildHeader(mainForm);
  BuildHelpForm(mainForm);
  BuildTechForm(mainForm);
  // Without a handler nothing can be said about the cards, so they count as found. The branch that
  // writes to FPCIForm is thus entered only after BuildPCIForm has run.
  const bool found = OnGetCardString ? BuildPCIForm(mainForm) : true;
  if (found) {
    // For a card named ABC with bSeries set, the header reads "ABC Series Settings Program" or "No
    // ABC Series Card Found"; without bSeries it reads "ABC Settings Program" or "No ABC Found".
    FHeaderLabel->SetCaption(FCardName + (bSeries ? " Series" : "") + " Settings Program");
  } else {
    FPCIForm->PCIMemo->SetText("No Card Found");
    FHeaderLabel->SetCaption("No " + FCardName + (bSeries ? " Series Card" : "") + " Found");
  }
  FShowHelpPending = true;
  UpdateTimer();
  // Made once the timer runs, so that the tick comes no later for it and
  // only has to show the window. The host's card handler may have freed it.
  if (FHelpForm != nullptr)
    FHelpForm->HandleNeeded();
}

void TSetupSupporter::BuildHeader(TCustomForm* mainForm)
{
  // The caption stays open until RunSetup knows whether a card was found.
  FHeaderLabel = AddCentredBoldLabel(mainForm, "HeaderLabel", 18, "Tahoma");
  FHeaderLabel->Font()->SetColor(clBlack);
  FHeaderLabel->SetParent(mainForm);
  // Asks to be told when the label is freed, even if this component has a different owner.
  FHeaderLabel->FreeNotification(this);
}

void TSetupSupporter::BuildHelpForm(TCustomForm* mainForm)
{
  FHelpForm = NewWindow<THelpForm>(mainForm, "HelpForm", "Instructions for Settings utility", poMainFormCenter);
  FHelpForm->FreeNotification(this);

  auto* label = AddCentredBoldLabel(FHelpForm, "HelpLabel", 12, "Verdana");
  FHelpForm->HelpLabel = label;
  label->SetCaption("How to use this program");
  label->SetParent(FHelpForm);

  auto* rich = new TRichEdit(FHelpForm);
  FHelpForm->HelpRich = rich;
  rich->SetName("HelpRich");
  rich->SetBounds(0, 24, 305, 73);
  rich->SetReadOnly(true);
  rich->SetScrollBars(ssVertical);
  rich->SetParent(FHelpForm);
  rich->SetColor(14540253);
  // Loaded after SetParent, because the text goes through the control's window, which cannot be
  // created without a parent.
  TStringStream stream(HelpText());
  rich->Lines()->LoadFromStream(stream);

  auto* start = new TButton(FHelpForm);
  FHelpForm->StartButton = start;
  start->SetName("StartButton");
  // Default and Cancel together make both Enter and Esc press Start.
  start->SetDefault(true);
  start->SetTop(105);
  start->SetWidth(173);
  start->SetHeight(25);
  start->SetCancel(true);
  start->SetCaption("Start");
  start->SetTabOrder(0);
  start->OnClick = TNotifyEvent(FHelpForm, &THelpForm::StartButtonClick);
  start->SetParent(FHelpForm);

  FHelpForm->SetClientWidth(rich->Width());
  FitToChildren(FHelpForm);
  // The fitted height ends at the Start button, the lowest child, so this adds a margin of 8
  // pixels below it.
  FHelpForm->SetClientHeight(FHelpForm->ClientHeight() + 8);
  // Anchored between fitting and scaling: earlier, the fit would resize the text as well; later,
  // the text would keep its size while the window grows.
  rich->SetAnchors({akLeft, akTop, akRight, akBottom});
  start->SetLeft((FHelpForm->ClientWidth() - start->Width()) / 2);
  // With neither a left nor a right anchor the button keeps its relative place across, so it stays
  // centred as the window widens.
  start->SetAnchors({akBottom});
  ScaleToScreen(FHelpForm);
}

// Larger screens get a proportionally larger help window; fonts stay. The
// screen counts in device pixels: display scaling enlarges the fonts, and
// the window grows with them so that it shows the same text, as far as the
// screen's work area holds it.
void TSetupSupporter::ScaleToScreen(TCustomForm* form)
{
  // With PixelsPerInch equal to ScreenPixelsPerInch, a 1920 by 1080 screen gives 1920 / 800 = 2.4
  // and 1080 / 450 = 2.4, so a client width of 305 becomes 732 if the work area has room. Twice
  // the density doubles both ratios to 4.8.
  const long double devicePixels = static_cast<long double>(Screen->PixelsPerInch()) / ScreenPixelsPerInch;
  const long double byWidth = Screen->Width() * devicePixels / 800;
  const long double byHeight = Screen->Height() * devicePixels / 450;
  const TRect area = Screen->WorkAreaRect();
  // The frame does not scale, so it is taken off the work area before dividing. The client width
  // and height are divisors here and must not be zero; the caller sizes the form first.
  const long double fitsWidth =
      static_cast<long double>(area.Width() - (form->Width() - form->ClientWidth())) / form->ClientWidth();
  const long double fitsHeight =
      static_cast<long double>(area.Height() - (form->Height() - form->ClientHeight())) / form->ClientHeight();
  double factor = static_cast<double>(std::min({byWidth, byHeight, fitsWidth, fitsHeight}));
  // The window is never made smaller than its fitted size, even where the work area is too small
  // for it.
  if (factor < 1)
    factor = 1;
  form->SetClientWidth(static_cast<int>(Round(static_cast<long double>(form->ClientWidth()) * factor)));
  form->SetClientHeight(static_cast<int>(Round(static_cast<long double>(form->ClientHeight()) * factor)));
}

void TSetupSupporter::BuildTechForm(TCustomForm* mainForm)
{
  FTechForm = NewWindow<TTechForm>(mainForm, "TechForm", "Technical Support", poDefaultPosOnly);
  FTechForm->FreeNotification(this);
  auto* memo = AddReadOnlyMemo(FTechForm, "TechMemo");
  FTechForm->TechMemo = memo;
  memo->SetText(TechText());
  // The left of 165 is provisional. The button's right edge, 165 + 73 = 238, lies inside the
  // memo's at 8 + 305 = 313, so it does not widen the fit, and the button is centred afterwards.
  auto* close = AddCloseButton(FTechForm, 165, TNotifyEvent(this, &TSetupSupporter::CloseButtonClick));
  FTechForm->CloseButton = close;

  FitToChildren(FTechForm);
  // Set only after fitting; with all four anchors in place earlier, the memo would be resized
  // along with the window.
  memo->SetAnchors({akLeft, akTop, akRight, akBottom});
  close->SetLeft((FTechForm->ClientWidth() - close->Width()) / 2);
  close->SetAnchors({akBottom});
}

// Builds the cards window and lists the cards; tells whether any card
// described itself.
bool TSetupSupporter::BuildPCIForm(TCustomForm* mainForm)
{
  AddDisplayPCIItem(mainForm);
  FPCIForm = NewWindow<TPCIForm>(mainForm, "PCIForm", FCardName + " Cards installed", poDefaultPosOnly);
  FPCIForm->FreeNotification(this);
  // Shown whatever the search brings, so that "No Card Found" is seen too.
  FPCIForm->Show();
  auto* memo = AddReadOnlyMemo(FPCIForm, "PCIMemo");
  FPCIForm->PCIMemo = memo;
  memo->Font()->SetName("Tahoma");
  memo->Font()->SetSize(10);
  memo->Font()->SetStyle({fsBold});
  // Centred in the new window's outer width, and not again after fitting.
  auto* close =
      AddCloseButton(FPCIForm, (FPCIForm->Width() - 73) / 2, TNotifyEvent(this, &TSetupSupporter::CloseButtonClick));
  FPCIForm->CloseButton = close;

  FitToChildren(FPCIForm);
  memo->SetAnchors({akLeft, akTop, akRight, akBottom});
  close->SetAnchors({akBottom});
  // Comes last because the listing writes into the memo through FPCIForm.
  return ListCards();
}

void TSetupSupporter::AddDisplayPCIItem(TCustomForm* mainForm)
{
  TMainMenu* menu = mainForm != nullptr ? mainForm->Menu() : nullptr;
  // A form without a main menu gets no item, and the setup continues.
  if (menu == nullptr)
    return;
  TMenuItem* bar = menu->Items();
  for (int i = 0; i < bar->Count(); ++i) {
    TMenuItem* file = bar->Items(i);
    // The caption is compared exactly, ampersand included, so a menu captioned "File" is passed
    // over. The first match takes the item at its top and ends the search.
    if (file->Caption() != "&File")
      continue;
    auto* item = new TMenuItem(file);
    item->SetName("DisplayPCI");
    item->SetCaption("Display " + FCardName + " Cards Installed");
    item->OnClick = TNotifyEvent(this, &TSetupSupporter::DisplayPCIClick);
    file->Insert(0, item);
    return;
  }
}

bool TSetupSupporter::ListCards()
{
  // The driver is loaded before its card count is asked for.
  LLKPXWDM::LoadDriver();
  const int count = InstalledCardCount();
  bool found = false;
  // Leaves the memo as it is; RunSetup then writes the "No Card Found" text.
  if (count <= 0)
    return found;
  TStrings* lines = FPCIForm->PCIMemo->Lines();
  lines->Clear();
  for (int card = 0; card < count; ++card) {
    // Indexes start at 0, so three cards are asked for as 0, 1 and 2. An empty answer adds no
    // line, and if all answers are empty the result is the same as for no card. The handler is
    // called untested because RunSetup comes here only when one is assigned.
    const std::string text = OnGetCardString(this, card);
    if (!text.empty()) {
      lines->Add(text);
      found = true;
    }
  }
  return found;
}

// A count the library cannot mean is shown to the user once and lists no
// card; the setup goes on.
int TSetupSupporter::InstalledCardCount()
{
  try {
    return LLKPXWDM::CardCount();
  } catch (const LLKPXWDM::ECardDriverError&) {
    Application->HandleException(this);
    return 0;
  }
}

void TSetupSupporter::CloseButtonClick(TObject* Sender)
{
  const auto* button = CheckedCast<TControl>(Sender);
  if (button == nullptr)
    throw EInvalidOperation("A Close button was clicked without naming itself");
  // Finding the window through the button's parent lets the technical-support and cards windows
  // share this handler. The window is hidden and not freed, so DisplayPCIClick can show it again.
  if (TWinControl* window = button->Parent())
    window->Hide();
}

void TSetupSupporter::DisplayPCIClick(TObject*)
{
  // The menu item can outlive the cards window; once the window has been freed, a click does
  // nothing.
  if (FPCIForm != nullptr)
    FPCIForm->Show();
}

std::string TSetupSupporter::HelpText() const
{
  // Backslashes and braces are control characters in RTF, so names supplied by the host are
  // escaped before they are inserted.
  const std::string card = RtfEscaped(FCardName);
  // The colour table counts from 0: dark grey, yellow, blue, red, which is why the circles below
  // use cf1, cf2 and cf3. Font sizes are in half points, so fs32 is 16 points and fs24 is 12.
  std::string text =
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Verdana;}}"
      "{\\colortbl\\red64\\green64\\blue64;\\red255\\green255\\blue64;\\red64\\green64\\blue255;"
      "\\red255\\green64\\blue64;}\\viewkind4\\uc1\\pard\\f0\\fs32\\cf0\r\n{\\b ";
  text += RtfEscaped(CompanyName) + " " + card + (bSeries ? " Series" : "");
  text += " Settings Program}\\par\\par\\fs24\r\n"
          "This program will help you configure the option jumpers and settings associated with this product. "
          "You should have the product in-hand when first using this program.\\par\\par\r\n"
          "{\\cf1\\fs24\\b Yellow circles} provide information on configuring jumpers and switches.\\par\\par\r\n"
          "{\\cf2\\fs24\\b Blue circles} are informational only. They provide information on standard and optional "
          "features of the product family.\\par\\par\r\n"
          "{\\cf3\\fs24\\b Red circles} handle calibration and types of configuration that require actually "
          "controlling the hardware device. Run this settings program again once the card is installed. "
          "Repeat the {\\cf1 setup circles} (using the same settings) to configure this program, then perform the "
          "{\\cf3 calibration circles}.\\par\\par\r\n"
          "Mouse over the highlight circles to see configuration or information popups for {\\cf1 setup}, "
          "{\\cf2 features}, and {\\cf3 calibration}. Click a highlight circle to make its popup remain on-screen. "
          "You can have all or as many of these popups onscreen at the same time as you desire.\\par\\par\r\n";
  if (MultiPort)
    text += "{\\fs32\\b Note:} Make sure to set the jumpers for each option group \\emdash  the configuration "
            "options for each port are handled identically; this program only shows the setup once, but you need "
            "to perform this setup for each group of options on your device.\\par\\par\r\n";
  // The same condition under which RunSetup adds the menu item, so the text does not send the user
  // to an item that was never offered.
  if (OnGetCardString)
    text += "To see a list of " + card + " cards installed, click \"Display " + card +
        " Cards Installed\" under the File menu.\\par\\par\r\n";
  // Closes the group opened by the RTF header; further paragraphs have to be added before it.
  return text + "}";
}

std::string TSetupSupporter::TechText() const
{
  // Goes into a plain memo, so the names are not escaped. CallHow lands in mid-sentence: "between
  // 8 and 5" yields "You can call us between 8 and 5 for any of your product questions."
  return "There are several ways to get technical support. First and fastest is to skim the relevant sections of "
         "the manual. However, some questions require personal assistance, and " +
      CompanyName + " stands ready to provide that help. You can call us " + CallHow +
      " for any of your product questions.\r\n\r\nIn order to provide the best and fastest support possible, we "
      "ask that you be at your computer when you call, and have the " +
      CompanyName + " product manual and Software Master CD at hand.";
}
