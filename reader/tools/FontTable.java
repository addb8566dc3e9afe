import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics2D;
import java.awt.image.BufferedImage;
import java.io.File;

/**
 * Prints the test runtime's font table: the advance widths and line heights
 * of DejaVu Sans at 10, 12 and 14 pixels, the sizes FreeJ2ME draws small,
 * medium and large type in (Java's SansSerif is DejaVu Sans on Debian).
 *
 * Usage: java FontTable.java /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf > FontWidths.java
 */
public class FontTable {
    /** The characters a Russian book shows: Latin, Latin-1, Cyrillic, the common punctuation. */
    static final int[][] RANGES = { { 0x20, 0x7E }, { 0xA0, 0xFF }, { 0x400, 0x45F }, { 0x2010, 0x2026 },
        { 0x2116, 0x2116 }, { 0x20AC, 0x20AC } };
    static final int[] PIXELS = { 10, 12, 14 };

    public static void main(String[] args) throws Exception {
        Font face = Font.createFont(Font.TRUETYPE_FONT, new File(args[0]));
        Graphics2D g = new BufferedImage(1, 1, BufferedImage.TYPE_INT_RGB).createGraphics();
        StringBuilder out = new StringBuilder();
        out.append("package javax.microedition.lcdui;\n\n");
        out.append("/** Made by reader/tools/FontTable.java: DejaVu Sans at 10, 12 and 14 px. */\n");
        out.append("final class FontWidths {\n");
        out.append("    private FontWidths() {}\n\n");
        out.append("    /** First and last character of each range the widths cover. */\n");
        out.append("    static final int[][] RANGES = {");
        for (int[] r : RANGES) out.append(String.format(" { 0x%X, 0x%X },", r[0], r[1]));
        out.append(" };\n");
        StringBuilder heights = new StringBuilder();
        out.append("    /** Per size, the widths of the ranges in order, each as the char '0' + width. */\n");
        out.append("    static final String[] WIDTHS = {\n");
        for (int px : PIXELS) {
            FontMetrics fm = g.getFontMetrics(face.deriveFont((float) px));
            StringBuilder w = new StringBuilder();
            for (int[] r : RANGES) {
                for (int c = r[0]; c <= r[1]; c++) w.append((char) ('0' + fm.charWidth((char) c)));
            }
            out.append("        \"").append(w.toString().replace("\\", "\\\\").replace("\"", "\\\"")).append("\",\n");
            heights.append(heights.length() == 0 ? "" : ", ").append(fm.getHeight());
        }
        out.append("    };\n");
        out.append("    static final int[] HEIGHTS = { ").append(heights).append(" };\n");
        out.append("}\n");
        System.out.print(out);
    }
}
