package javax.microedition.lcdui;

/**
 * Proportional metrics of a real font: DejaVu Sans at 10, 12 and 14 px, what
 * FreeJ2ME draws small, medium and large type with (see FontWidths).
 */
public final class Font {
    public static final int STYLE_PLAIN = 0;
    public static final int STYLE_BOLD = 1;
    public static final int STYLE_ITALIC = 2;
    public static final int STYLE_UNDERLINED = 4;
    public static final int SIZE_SMALL = 8;
    public static final int SIZE_MEDIUM = 0;
    public static final int SIZE_LARGE = 16;
    public static final int FACE_SYSTEM = 0;
    public static final int FACE_MONOSPACE = 32;
    public static final int FACE_PROPORTIONAL = 64;
    public static final int FONT_STATIC_TEXT = 0;
    public static final int FONT_INPUT_TEXT = 1;

    private static final Font SMALL = new Font(SIZE_SMALL, 0);
    private static final Font MEDIUM = new Font(SIZE_MEDIUM, 1);
    private static final Font LARGE = new Font(SIZE_LARGE, 2);

    /** Test hook: how many width measurements have been asked for. */
    public static int measured;

    private final int size;
    private final String widths;
    private final int height;

    private Font(int size, int i) { this.size = size; widths = FontWidths.WIDTHS[i]; height = FontWidths.HEIGHTS[i]; }

    /** The advance of c; a character the table lacks is as wide as a Cyrillic o. */
    public int width(char c) {
        int at = 0;
        for (int[] r : FontWidths.RANGES) {
            if (c >= r[0] && c <= r[1]) return widths.charAt(at + c - r[0]) - '0';
            at += r[1] - r[0] + 1;
        }
        return width('\u043E');
    }

    /** The width of s, not counted as the reader measuring. */
    public int width(String s) {
        int w = 0;
        for (int i = 0; i < s.length(); i++) w += width(s.charAt(i));
        return w;
    }

    public static Font getFont(int which) { return MEDIUM; }
    public static Font getDefaultFont() { return MEDIUM; }

    public static Font getFont(int face, int style, int size) {
        if (face != FACE_SYSTEM && face != FACE_MONOSPACE && face != FACE_PROPORTIONAL) throw new IllegalArgumentException("face");
        if ((style & ~7) != 0) throw new IllegalArgumentException("style");
        switch (size) {
            case SIZE_SMALL: return SMALL;
            case SIZE_MEDIUM: return MEDIUM;
            case SIZE_LARGE: return LARGE;
            default: throw new IllegalArgumentException("size");
        }
    }

    public int getStyle() { return STYLE_PLAIN; }
    public int getSize() { return size; }
    public int getFace() { return FACE_SYSTEM; }
    public boolean isPlain() { return true; }
    public boolean isBold() { return false; }
    public boolean isItalic() { return false; }
    public boolean isUnderlined() { return false; }
    public int getHeight() { return height; }
    public int getBaselinePosition() { return height - 3; }
    public int charWidth(char c) { measured++; return width(c); }
    public int charsWidth(char[] ch, int offset, int length) { measured++; return width(new String(ch, offset, length)); }
    public int stringWidth(String s) { measured++; return width(s); }
    public int substringWidth(String s, int offset, int len) { measured++; return width(s.substring(offset, offset + len)); }
}
