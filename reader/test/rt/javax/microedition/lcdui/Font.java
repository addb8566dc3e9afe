package javax.microedition.lcdui;

/** Fixed metrics: every character is as wide as the size says. */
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

    private static final Font SMALL = new Font(SIZE_SMALL, 5, 10);
    private static final Font MEDIUM = new Font(SIZE_MEDIUM, 6, 12);
    private static final Font LARGE = new Font(SIZE_LARGE, 8, 16);

    /** Test hook: how many width measurements have been asked for. */
    public static int measured;

    private final int size;
    public final int advance;
    private final int height;

    private Font(int size, int advance, int height) { this.size = size; this.advance = advance; this.height = height; }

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
    public int getBaselinePosition() { return height - 2; }
    public int charWidth(char c) { measured++; return advance; }
    public int charsWidth(char[] ch, int offset, int length) { measured++; return advance * length; }
    public int stringWidth(String s) { measured++; return advance * s.length(); }
    public int substringWidth(String s, int offset, int len) { measured++; return advance * len; }
}
