/** The single-byte encodings' upper halves: pure tables, folded into another class by ProGuard. */
final class Codes {
    private Codes() {}

    // 0x80-0xBF; from 0xC0 on, Windows-1251 is the Russian alphabet in order.
    private static final String CP1251_HI =
        "\u0402\u0403\u201A\u0453\u201E\u2026\u2020\u2021\u20AC\u2030\u0409\u2039\u040A\u040C\u040B\u040F"
      + "\u0452\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u0000\u2122\u0459\u203A\u045A\u045C\u045B\u045F"
      + "\u00A0\u040E\u045E\u0408\u00A4\u0490\u00A6\u00A7\u0401\u00A9\u0404\u00AB\u00AC\u00AD\u00AE\u0407"
      + "\u00B0\u00B1\u0406\u0456\u0491\u00B5\u00B6\u00B7\u0451\u2116\u0454\u00BB\u0458\u0405\u0455\u0457";

    // 0x80-0xDF; 0xE0-0xFF are the capitals of 0xC0-0xDF, in the same order.
    private static final String KOI8R_HI =
        "\u2500\u2502\u250C\u2510\u2514\u2518\u251C\u2524\u252C\u2534\u253C\u2580\u2584\u2588\u258C\u2590"
      + "\u2591\u2592\u2593\u2320\u25A0\u2219\u221A\u2248\u2264\u2265\u00A0\u2321\u00B0\u00B2\u00B7\u00F7"
      + "\u2550\u2551\u2552\u0451\u2553\u2554\u2555\u2556\u2557\u2558\u2559\u255A\u255B\u255C\u255D\u255E"
      + "\u255F\u2560\u2561\u0401\u2562\u2563\u2564\u2565\u2566\u2567\u2568\u2569\u256A\u256B\u256C\u00A9"
      + "\u044E\u0430\u0431\u0446\u0434\u0435\u0444\u0433\u0445\u0438\u0439\u043A\u043B\u043C\u043D\u043E"
      + "\u043F\u044F\u0440\u0441\u0442\u0443\u0436\u0432\u044C\u044B\u0437\u0448\u044D\u0449\u0447\u044A";

    // 0xB0-0xFF; 0x80-0xAF is А-Я, а-п in order.
    private static final String CP866_HI =
        "\u2591\u2592\u2593\u2502\u2524\u2561\u2562\u2556\u2555\u2563\u2551\u2557\u255D\u255C\u255B\u2510"
      + "\u2514\u2534\u252C\u251C\u2500\u253C\u255E\u255F\u255A\u2554\u2569\u2566\u2560\u2550\u256C\u2567"
      + "\u2568\u2564\u2565\u2559\u2558\u2552\u2553\u256B\u256A\u2518\u250C\u2588\u2584\u258C\u2590\u2580"
      + "\u0440\u0441\u0442\u0443\u0444\u0445\u0446\u0447\u0448\u0449\u044A\u044B\u044C\u044D\u044E\u044F"
      + "\u0401\u0451\u0404\u0454\u0407\u0457\u040E\u045E\u00B0\u2219\u00B7\u221A\u2116\u00A4\u25A0\u00A0";

    /** The character byte b (0x80 and above) stands for in single-byte encoding enc. */
    static int single(int enc, int b) {
        if (enc == Book.CP1251) {
            return b >= 0xC0 ? 0x410 + b - 0xC0 : CP1251_HI.charAt(b - 0x80);
        }
        if (enc == Book.KOI8R) {
            // 0xE0-0xFF are the capitals of 0xC0-0xDF
            return b >= 0xE0 ? KOI8R_HI.charAt(b - 0xA0) - 32 : KOI8R_HI.charAt(b - 0x80);
        }
        return b < 0xB0 ? 0x410 + b - 0x80 : CP866_HI.charAt(b - 0xB0);
    }
}
