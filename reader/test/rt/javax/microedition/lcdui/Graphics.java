package javax.microedition.lcdui;

import java.util.ArrayList;

/** Records what is drawn instead of drawing it. */
public class Graphics {
    public static final int HCENTER = 1;
    public static final int VCENTER = 2;
    public static final int LEFT = 4;
    public static final int RIGHT = 8;
    public static final int TOP = 16;
    public static final int BOTTOM = 32;
    public static final int BASELINE = 64;
    public static final int SOLID = 0;
    public static final int DOTTED = 1;

    /** One drawing call. */
    public static final class Op {
        public final String kind;
        public final String text;
        public final int x, y, w, h, anchor, color;
        public final Font font;

        Op(String kind, String text, int x, int y, int w, int h, int anchor, int color, Font font) {
            this.kind = kind; this.text = text; this.x = x; this.y = y; this.w = w; this.h = h;
            this.anchor = anchor; this.color = color; this.font = font;
        }

        public String toString() { return kind + "(" + text + "@" + x + "," + y + ")"; }
    }

    public final ArrayList<Op> ops = new ArrayList<>();
    private int color;
    private Font font = Font.getDefaultFont();
    private int tx, ty;
    private int cx, cy, cw, ch;

    Graphics(int w, int h) { cw = w; ch = h; }

    private void add(String kind, String text, int x, int y, int w, int h, int anchor) {
        ops.add(new Op(kind, text, x + tx, y + ty, w, h, anchor, color, font));
    }

    private static void checkAnchor(int anchor, boolean text) {
        int h = anchor & (LEFT | RIGHT | HCENTER);
        int v = anchor & (TOP | BOTTOM | BASELINE | VCENTER);
        boolean ok = anchor == 0 || (Integer.bitCount(h) == 1 && Integer.bitCount(v) == 1
                && (anchor & ~(LEFT | RIGHT | HCENTER | TOP | BOTTOM | BASELINE | VCENTER)) == 0
                && (!text || v != VCENTER));
        if (!ok) throw new IllegalArgumentException("anchor " + anchor);
    }

    public void translate(int x, int y) { tx += x; ty += y; }
    public int getTranslateX() { return tx; }
    public int getTranslateY() { return ty; }
    public int getColor() { return color; }
    public void setColor(int r, int g, int b) {
        if ((r | g | b) < 0 || r > 255 || g > 255 || b > 255) throw new IllegalArgumentException();
        color = (r << 16) | (g << 8) | b;
    }
    public void setColor(int rgb) { color = rgb & 0xFFFFFF; }
    public void setGrayScale(int v) { setColor(v, v, v); }
    public Font getFont() { return font; }
    public void setStrokeStyle(int style) {}
    public void setFont(Font f) { font = f == null ? Font.getDefaultFont() : f; }
    public int getClipX() { return cx; }
    public int getClipY() { return cy; }
    public int getClipWidth() { return cw; }
    public int getClipHeight() { return ch; }
    public void clipRect(int x, int y, int w, int h) {}
    public void setClip(int x, int y, int w, int h) { cx = x; cy = y; cw = w; ch = h; }
    public void drawLine(int x1, int y1, int x2, int y2) { add("line", null, x1, y1, x2 - x1, y2 - y1, 0); }
    public void fillRect(int x, int y, int w, int h) { add("fill", null, x, y, w, h, 0); }
    public void drawRect(int x, int y, int w, int h) { add("rect", null, x, y, w, h, 0); }
    public void drawString(String s, int x, int y, int anchor) {
        if (s == null) throw new NullPointerException();
        checkAnchor(anchor, true);
        int w = font.width(s); // not counted as the reader measuring
        int h = font.getHeight();
        // record the box the text covers, whatever the anchor
        if ((anchor & RIGHT) != 0) x -= w;
        else if ((anchor & HCENTER) != 0) x -= w / 2;
        if ((anchor & BOTTOM) != 0) y -= h;
        else if ((anchor & BASELINE) != 0) y -= font.getBaselinePosition();
        add("text", s, x, y, w, h, anchor);
    }
    public void drawSubstring(String s, int offset, int len, int x, int y, int anchor) {
        drawString(s.substring(offset, offset + len), x, y, anchor);
    }
    public void drawChar(char c, int x, int y, int anchor) { drawString(String.valueOf(c), x, y, anchor); }
    public void drawChars(char[] data, int offset, int length, int x, int y, int anchor) {
        drawString(new String(data, offset, length), x, y, anchor);
    }
    /** Recorded as what was drawn into the image, in its own coordinates, then a "region" op (its text the transform). */
    public void drawRegion(Image src, int xSrc, int ySrc, int width, int height, int transform, int xDest, int yDest,
                           int anchor) {
        if (src.drawn != null) ops.addAll(src.drawn.ops);
        add("region", String.valueOf(transform), xDest, yDest, width, height, anchor);
    }
    public void drawImage(Image img, int x, int y, int anchor) { add("image", null, x, y, 0, 0, anchor); }
}
