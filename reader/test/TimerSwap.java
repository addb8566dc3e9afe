import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;

/** Renames java.util.Timer to the test runtime's TestTimer in a class file's constant pool. */
final class TimerSwap {
    static final String FROM = "java/util/Timer";
    static final String TO = "javax/microedition/lcdui/TestTimer";

    private TimerSwap() {}

    static byte[] swap(byte[] c) throws IOException {
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(c));
        ByteArrayOutputStream bytes = new ByteArrayOutputStream(c.length + 64);
        DataOutputStream out = new DataOutputStream(bytes);
        out.writeLong(in.readLong());
        int n = in.readUnsignedShort();
        out.writeShort(n);
        for (int i = 1; i < n; i++) {
            int tag = in.readUnsignedByte();
            out.writeByte(tag);
            int len;
            switch (tag) {
                case 1:
                    String s = in.readUTF();
                    // the class itself, and field and method types; TimerTask stays
                    out.writeUTF(s.equals(FROM) ? TO : s.replace("L" + FROM + ";", "L" + TO + ";"));
                    continue;
                case 7: case 8: len = 2; break;
                case 3: case 4: case 9: case 10: case 11: case 12: len = 4; break;
                case 5: case 6: len = 8; i++; break;
                default: throw new IOException("constant pool tag " + tag);
            }
            byte[] rest = new byte[len];
            in.readFully(rest);
            out.write(rest);
        }
        in.transferTo(out);
        return bytes.toByteArray();
    }
}
