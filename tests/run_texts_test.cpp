#include "run/run_texts.h"

#include <gtest/gtest.h>

TEST(RunTexts, SizesAreNeverShownSmallerThanTheyAre) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0 байт"},         {1023, "1023 байт"}, {1024, "1 КБ"},       {1025, "2 КБ"},
      {307200, "300 КБ"},    {307201, "301 КБ"},  {1048575, "1024 КБ"}, {1048576, "1 МБ"},
      {1048577, "1,1 МБ"},   {1258291, "1,2 МБ"}, {2097152, "2 МБ"},    {58720256, "56 МБ"},
      {58720257, "56,1 МБ"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(sizeText(bytes), text) << bytes;
}

TEST(RunTexts, TheJarLineGivesOneSizeOrTheRangeOfTheVolumes) {
  const std::pair<std::vector<int64_t>, const char*> cases[] = {
      {{}, ""},
      {{1258291}, "jar 1,2 МБ"},
      {{296000, 307200, 300000}, "3 тома, jar 290–300 КБ"},
      {{307200, 307200}, "2 тома, jar 300 КБ"},
      {{900000, 1258291}, "2 тома, jar 879 КБ – 1,2 МБ"},
      {std::vector<int64_t>(5, 1000), "5 томов, jar 1000 байт"},
      {std::vector<int64_t>(21, 2048), "21 том, jar 2 КБ"},
  };
  for (const auto& [sizes, line] : cases) EXPECT_EQ(jarSizeLine(sizes), line) << line;
  EXPECT_EQ(volumesSettingText(307200, "~/.config/fobrent/fobrent.conf"),
            "не больше 300 КБ, как задано в ~/.config/fobrent/fobrent.conf");
}

TEST(RunTexts, OnlyTheRefusalsThatWereFailuresFailTheDialogsRun) {
  for (Message message : {Message::NoSource, Message::BookExists, Message::TooLarge,
                          Message::SizeUnknown, Message::Done})
    EXPECT_FALSE(failsRun(message)) << messageText(message).text;
  for (Message message : {Message::NotABook, Message::UnreadableDocument})
    EXPECT_TRUE(failsRun(message)) << messageText(message).text;
  // The boxes the program has always had keep the information icon; its own refusals warn.
  for (Message message : {Message::NoSource, Message::BookExists, Message::Done})
    EXPECT_FALSE(messageText(message).warning) << messageText(message).text;
  for (Message message : {Message::TooLarge, Message::NotABook, Message::UnreadableDocument})
    EXPECT_TRUE(messageText(message).warning) << messageText(message).text;
}
