import java.io.ByteArrayOutputStream;
import java.io.FileOutputStream;
import java.util.zip.Adler32;
import java.util.zip.CRC32;

/**
 * Draws the 16x16 icon (a pale page with blue lines) as a PNG of four colours,
 * two bits a pixel.
 * The image data goes into a stored deflate block so the bytes never depend
 * on the zlib version.
 */
public class MakeIcon {
    static final int N = 16;

    public static void main(String[] args) throws Exception {
        // 0 clear background, 1 page edge, 2 paper, 3 blue line
        int[] palette = { 0xFFFFFF, 0x7A7A7A, 0xF6F4EA, 0x2F5FC4 };
        int[][] px = new int[N][N];
        for (int y = 1; y <= 14; y++) {
            for (int x = 2; x <= 13; x++) {
                boolean edge = y == 1 || y == 14 || x == 2 || x == 13;
                px[y][x] = edge ? 1 : 2;
            }
        }
        for (int y = 4; y <= 12; y += 2) {
            for (int x = 4; x <= (y == 12 ? 8 : 11); x++) {
                px[y][x] = 3;
            }
        }
        // two bits a pixel, four pixels a byte, the leftmost highest
        ByteArrayOutputStream raw = new ByteArrayOutputStream();
        for (int y = 0; y < N; y++) {
            raw.write(0);
            for (int x = 0; x < N; x += 4) {
                raw.write(px[y][x] << 6 | px[y][x + 1] << 4 | px[y][x + 2] << 2 | px[y][x + 3]);
            }
        }
        byte[] data = raw.toByteArray();

        ByteArrayOutputStream z = new ByteArrayOutputStream();
        z.write(0x78);
        z.write(0x01);
        z.write(1);
        z.write(data.length & 0xFF);
        z.write(data.length >> 8);
        z.write(~data.length & 0xFF);
        z.write((~data.length >> 8) & 0xFF);
        z.write(data);
        Adler32 adler = new Adler32();
        adler.update(data);
        int32(z, (int) adler.getValue());

        ByteArrayOutputStream png = new ByteArrayOutputStream();
        png.write(new byte[] { (byte) 0x89, 'P', 'N', 'G', 13, 10, 26, 10 });
        ByteArrayOutputStream ihdr = new ByteArrayOutputStream();
        int32(ihdr, N);
        int32(ihdr, N);
        ihdr.write(new byte[] { 2, 3, 0, 0, 0 });
        chunk(png, "IHDR", ihdr.toByteArray());
        ByteArrayOutputStream plte = new ByteArrayOutputStream();
        for (int c : palette) {
            plte.write(c >> 16);
            plte.write((c >> 8) & 0xFF);
            plte.write(c & 0xFF);
        }
        chunk(png, "PLTE", plte.toByteArray());
        chunk(png, "IDAT", z.toByteArray());
        chunk(png, "IEND", new byte[0]);
        try (FileOutputStream out = new FileOutputStream(args[0])) {
            out.write(png.toByteArray());
        }
    }

    static void int32(ByteArrayOutputStream o, int v) {
        o.write(v >>> 24);
        o.write((v >>> 16) & 0xFF);
        o.write((v >>> 8) & 0xFF);
        o.write(v & 0xFF);
    }

    static void chunk(ByteArrayOutputStream o, String type, byte[] body) throws Exception {
        int32(o, body.length);
        byte[] t = type.getBytes("US-ASCII");
        o.write(t);
        o.write(body);
        CRC32 crc = new CRC32();
        crc.update(t);
        crc.update(body);
        int32(o, (int) crc.getValue());
    }
}
