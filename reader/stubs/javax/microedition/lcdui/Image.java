package javax.microedition.lcdui;
public class Image {
    private Image() {}
    public static Image createImage(int width, int height) { return null; }
    public static Image createImage(String name) throws java.io.IOException { return null; }
    public Graphics getGraphics() { return null; }
    public boolean isMutable() { return false; }
    public int getWidth() { return 0; }
    public int getHeight() { return 0; }
}
