package javax.microedition.lcdui;
public class Image {
    private final int w, h;
    private Image(int w, int h) { this.w = w; this.h = h; }
    public static Image createImage(int width, int height) { return new Image(width, height); }
    public static Image createImage(String name) throws java.io.IOException { return new Image(16, 16); }
    public int getWidth() { return w; }
    public int getHeight() { return h; }
}
