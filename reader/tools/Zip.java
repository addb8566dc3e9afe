import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileOutputStream;
import java.nio.file.Files;
import java.util.zip.CRC32;
import java.util.zip.Deflater;
import java.util.zip.ZipEntry;
import java.util.zip.ZipOutputStream;

/**
 * Packs the reader's jar: every entry deflated at the best level, its sizes in
 * the local header (no data descriptor after it), and one fixed time, so the
 * bytes never vary. The jar tool leaves some 180 bytes of a tight budget.
 *
 * Usage: java Zip.java OUT.jar DIR ENTRY...
 */
public class Zip {
    public static void main(String[] args) throws Exception {
        File dir = new File(args[1]);
        try (ZipOutputStream out = new ZipOutputStream(new FileOutputStream(args[0]))) {
            out.setLevel(Deflater.BEST_COMPRESSION);
            for (int i = 2; i < args.length; i++) {
                byte[] data = Files.readAllBytes(new File(dir, args[i]).toPath());
                ZipEntry e = new ZipEntry(args[i]);
                e.setMethod(ZipEntry.DEFLATED);
                e.setSize(data.length);
                e.setCompressedSize(deflated(data));
                CRC32 crc = new CRC32();
                crc.update(data);
                e.setCrc(crc.getValue());
                // 2001-01-01 00:00 as a DOS time, taken as UTC
                e.setTime(978307200000L - java.util.TimeZone.getDefault().getOffset(978307200000L));
                out.putNextEntry(e);
                out.write(data);
                out.closeEntry();
            }
        }
    }

    /** The size data deflates to, as the entry will hold it. */
    private static long deflated(byte[] data) {
        Deflater d = new Deflater(Deflater.BEST_COMPRESSION, true);
        d.setInput(data);
        d.finish();
        byte[] buf = new byte[8192];
        long n = 0;
        while (!d.finished()) {
            n += d.deflate(buf);
        }
        d.end();
        return n;
    }
}
