package javax.microedition.lcdui;
public class Image {
    private final int w, h;
    /** Test hook: the pixels a mutable image may take before the heap runs out. */
    public static long room = Long.MAX_VALUE;
    /** The graphics last handed out: what was drawn into the image. */
    Graphics drawn;
    private Image(int w, int h) { this.w = w; this.h = h; }
    public static Image createImage(int width, int height) {
        if ((long) width * height > room) throw new OutOfMemoryError("test: no room for the image");
        return new Image(width, height);
    }
    public static Image createImage(String name) throws java.io.IOException { return new Image(16, 16); }
    public int getWidth() { return w; }
    public int getHeight() { return h; }
    public Graphics getGraphics() { return drawn = new Graphics(w, h); }
}
