/*
 * Holds the expected help text as RTF fragments and a table of cases that joins them in the order
 * head, title, body, closing. The fragments are not complete RTF by themselves: groups opened in
 * one are closed in another, so a change to one brace must be matched elsewhere.
 */
#pragma once

// The help window's text for the main form's maker and card ("VORAN",
// "QB-6120(A)"), written out as the user receives it: a fixed head and body,
// and per case its title line and its closing paragraphs, in full.

#include <string>

// Leaves two groups open: the document, and the bold group that the title ends. The colour table
// has no empty first entry, so \cf0 is the dark grey, \cf1 yellow, \cf2 blue and \cf3 red.
inline constexpr const char* HelpTextHead =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Verdana;}}"
    "{\\colortbl\\red64\\green64\\blue64;\\red255\\green255\\blue64;\\red64\\green64\\blue255;"
    "\\red255\\green64\\blue64;}"
    "\\viewkind4\\uc1\\pard\\f0\\fs32\\cf0\r\n"
    "{\\b ";

inline constexpr const char* HelpTextBody =
    "This program will help you configure the option jumpers and settings associated with this product. You should "
    "have the product in-hand when first using this program.\\par\\par\r\n"
    "{\\cf1\\fs24\\b Yellow circles} provide information on configuring jumpers and switches.\\par\\par\r\n"
    "{\\cf2\\fs24\\b Blue circles} are informational only. They provide information on standard and optional "
    "features of the product family.\\par\\par\r\n"
    "{\\cf3\\fs24\\b Red circles} handle calibration and types of configuration that require actually controlling "
    "the hardware device. Run this settings program again once the card is installed. Repeat the {\\cf1 setup "
    "circles} (using the same settings) to configure this program, then perform the {\\cf3 calibration "
    "circles}.\\par\\par\r\n"
    "Mouse over the highlight circles to see configuration or information popups for {\\cf1 setup}, {\\cf2 "
    "features}, and {\\cf3 calibration}. Click a highlight circle to make its popup remain on-screen. You can have "
    "all or as many of these popups onscreen at the same time as you desire.\\par\\par\r\n";

// Of the two spaces after \emdash the first only ends the control word; the second is the one
// displayed.
inline constexpr const char* HelpTextMultiPortNote =
    "{\\fs32\\b Note:} Make sure to set the jumpers for each option group \\emdash  the configuration options for "
    "each port are handled identically; this program only shows the setup once, but you need to perform this setup "
    "for each group of options on your device.\\par\\par\r\n";

inline constexpr const char* HelpTextCardsParagraph =
    "To see a list of QB-6120(A) cards installed, click \"Display QB-6120(A) Cards Installed\" under the File "
    "menu.\\par\\par\r\n";

// The brace ends the head's bold group. \fs24 follows it and so stays in force for the body, at 12
// points, since RTF counts half-points.
inline constexpr const char* HelpTextTitle = "VORAN QB-6120(A) Settings Program}\\par\\par\\fs24\r\n";
inline constexpr const char* HelpTextSeriesTitle = "VORAN QB-6120(A) Series Settings Program}\\par\\par\\fs24\r\n";

struct HelpTextCase {
  const char* name;
  bool series;
  bool multiPort;
  // Whether the host describes cards (assigns OnGetCardString), and how many
  // the driver reports: the text does not depend on the count.
  bool cards;
  int cardCount;
  std::string title;
  std::string closing;

  // The title is a std::string, which makes the chain a string concatenation from its first plus
  // onward.
  std::string Text() const { return HelpTextHead + title + HelpTextBody + closing; }
};

// The series flag changes only the title; the other two flags each add a closing paragraph, the
// multi-port note first. Each closing ends with the brace that closes the document group. The
// std::string conversion is needed because two character pointers cannot be added.
inline const HelpTextCase HelpTextCases[] = {
    {"the main form's", false, false, false, 0, HelpTextTitle, "}"},
    {"series", true, false, false, 0, HelpTextSeriesTitle, "}"},
    {"multi-port", false, true, false, 0, HelpTextTitle, std::string(HelpTextMultiPortNote) + "}"},
    {"cards, none found", false, false, true, 0, HelpTextTitle, std::string(HelpTextCardsParagraph) + "}"},
    {"everything, two cards", true, true, true, 2, HelpTextSeriesTitle,
        std::string(HelpTextMultiPortNote) + HelpTextCardsParagraph + "}"},
};
