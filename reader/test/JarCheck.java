import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipInputStream;
import java.util.zip.ZipOutputStream;

/**
 * Checks that Fobrent.jar can go on a phone: preverified CLDC class files
 * that use only CLDC 1.1 / MIDP 2.0 classes, the manifest first and right,
 * deflated entries, the icon, and the size budget.
 *
 * Usage: java -Dfobrent.version=VERSION JarCheck path/to/Fobrent.jar WORKDIR Loop.class
 * (VERSION: the build's, which the manifest must carry)
 */
public class JarCheck {
    static final int MAX_BYTES = 20 * 1024;

    /** The program's version, from the build; null when the run does not give it. */
    static final String VERSION = System.getProperty("fobrent.version");

    static final Map<String, String> MANIFEST = new LinkedHashMap<>();
    static {
        MANIFEST.put("MIDlet-1", "Fobrent, Fobrent.png, Fobrent");
        MANIFEST.put("MIDlet-Name", "Fobrent");
        MANIFEST.put("MIDlet-Vendor", "Zorq");
        MANIFEST.put("MIDlet-Version", VERSION);
        MANIFEST.put("MicroEdition-Profile", "MIDP-2.0");
        MANIFEST.put("MicroEdition-Configuration", "CLDC-1.1");
    }

    /** CLDC 1.1 classes (plus the java.util timers MIDP 2.0 adds). */
    static final Set<String> CLDC = new HashSet<>(Arrays.asList(
        "java/lang/ArithmeticException", "java/lang/ArrayIndexOutOfBoundsException", "java/lang/ArrayStoreException",
        "java/lang/Boolean", "java/lang/Byte", "java/lang/Character", "java/lang/Class", "java/lang/ClassCastException",
        "java/lang/ClassNotFoundException", "java/lang/Double", "java/lang/Error", "java/lang/Exception", "java/lang/Float",
        "java/lang/IllegalAccessException", "java/lang/IllegalArgumentException", "java/lang/IllegalMonitorStateException",
        "java/lang/IllegalStateException", "java/lang/IllegalThreadStateException", "java/lang/IndexOutOfBoundsException",
        "java/lang/InstantiationException", "java/lang/Integer", "java/lang/InterruptedException", "java/lang/Long",
        "java/lang/Math", "java/lang/NegativeArraySizeException", "java/lang/NoClassDefFoundError",
        "java/lang/NullPointerException", "java/lang/NumberFormatException", "java/lang/Object",
        "java/lang/OutOfMemoryError", "java/lang/Runnable", "java/lang/Runtime", "java/lang/RuntimeException",
        "java/lang/SecurityException", "java/lang/Short", "java/lang/String", "java/lang/StringBuffer",
        "java/lang/StringIndexOutOfBoundsException", "java/lang/System", "java/lang/Thread", "java/lang/Throwable",
        "java/lang/VirtualMachineError", "java/lang/ref/Reference", "java/lang/ref/WeakReference",
        "java/io/ByteArrayInputStream", "java/io/ByteArrayOutputStream", "java/io/DataInput", "java/io/DataInputStream",
        "java/io/DataOutput", "java/io/DataOutputStream", "java/io/EOFException", "java/io/IOException",
        "java/io/InputStream", "java/io/InputStreamReader", "java/io/InterruptedIOException", "java/io/OutputStream",
        "java/io/OutputStreamWriter", "java/io/PrintStream", "java/io/Reader", "java/io/UnsupportedEncodingException",
        "java/io/UTFDataFormatException", "java/io/Writer",
        "java/util/Calendar", "java/util/Date", "java/util/EmptyStackException", "java/util/Enumeration",
        "java/util/Hashtable", "java/util/NoSuchElementException", "java/util/Random", "java/util/Stack",
        "java/util/Timer", "java/util/TimerTask", "java/util/TimeZone", "java/util/Vector"));

    static final List<String> MIDP_PACKAGES = Arrays.asList("javax/microedition/lcdui/", "javax/microedition/lcdui/game/",
        "javax/microedition/midlet/", "javax/microedition/rms/", "javax/microedition/io/", "javax/microedition/media/",
        "javax/microedition/media/control/", "javax/microedition/pki/");

    public static void main(String[] args) throws Exception {
        if (VERSION == null || VERSION.isEmpty()) {
            System.out.println("FAIL: no version to check the manifest against: run with -Dfobrent.version=VERSION");
            System.exit(2);
        }
        File jar = new File(args[0]);
        File work = new File(args[1]);
        work.mkdirs();
        int failures = 0;
        List<String> problems = check(jar);
        for (String p : problems) System.out.println("FAIL: " + p);
        failures += problems.size();

        // The check itself must catch a desktop class file and a missing manifest.
        File bad = new File(work, "bad.jar");
        try (ZipOutputStream out = new ZipOutputStream(new FileOutputStream(bad))) {
            out.putNextEntry(new ZipEntry("JarCheck.class"));
            try (InputStream in = JarCheck.class.getResourceAsStream("JarCheck.class")) {
                in.transferTo(out);
            }
        }
        String found = String.join("\n", check(bad));
        for (String want : new String[] { "first entry", "class file version", "outside CLDC", "java/util/zip/ZipFile" }) {
            if (!found.contains(want)) {
                System.out.println("FAIL: the check misses '" + want + "' in a bad jar:\n" + found);
                failures++;
            }
        }

        // A jar that is right in all but the missing StackMap.
        File unverified = new File(work, "unverified.jar");
        try (ZipFile good = new ZipFile(jar); ZipOutputStream out = new ZipOutputStream(new FileOutputStream(unverified))) {
            for (ZipEntry e : Collections.list(good.entries())) {
                out.putNextEntry(new ZipEntry(e.getName()));
                out.write(read(good, e));
            }
            out.putNextEntry(new ZipEntry("Loop.class"));
            out.write(Files.readAllBytes(new File(args[2]).toPath()));
        }
        List<String> got = check(unverified);
        // re-zipped with Loop.class added, it may pass the budget the real jar keeps
        got.removeIf(p -> p.startsWith("jar is "));
        if (got.size() != 1 || !got.get(0).equals("Loop.class.sum: branches but has no StackMap")) {
            System.out.println("FAIL: the check should find only the missing StackMap: " + got);
            failures++;
        }
        if (failures > 0) System.exit(1);
        System.out.println("ok");
    }

    static List<String> check(File jar) throws IOException {
        List<String> problems = new ArrayList<>();
        if (jar.length() > MAX_BYTES) problems.add("jar is " + jar.length() + " bytes, more than " + MAX_BYTES);

        String firstLocal;
        try (ZipInputStream in = new ZipInputStream(new FileInputStream(jar))) {
            ZipEntry e = in.getNextEntry();
            firstLocal = e == null ? null : e.getName();
        }
        Set<String> own = new HashSet<>();
        try (ZipFile z = new ZipFile(jar)) {
            List<? extends ZipEntry> entries = Collections.list(z.entries());
            String firstCentral = entries.isEmpty() ? null : entries.get(0).getName();
            if (!"META-INF/MANIFEST.MF".equals(firstLocal) || !"META-INF/MANIFEST.MF".equals(firstCentral)) {
                problems.add("first entry is " + firstLocal + ", not META-INF/MANIFEST.MF");
            }
            for (ZipEntry e : entries) {
                if (e.getName().endsWith(".class")) own.add(e.getName().substring(0, e.getName().length() - 6));
                if (!e.isDirectory() && e.getMethod() != ZipEntry.DEFLATED) problems.add(e.getName() + " is not deflated");
            }
            ZipEntry mf = z.getEntry("META-INF/MANIFEST.MF");
            if (mf != null) manifest(read(z, mf), problems);
            ZipEntry icon = z.getEntry("Fobrent.png");
            if (icon == null) {
                problems.add("no Fobrent.png");
            } else {
                byte[] png = read(z, icon);
                int w = png.length > 24 ? (png[16] << 24 | (png[17] & 255) << 16 | (png[18] & 255) << 8 | (png[19] & 255)) : 0;
                int h = png.length > 24 ? (png[20] << 24 | (png[21] & 255) << 16 | (png[22] & 255) << 8 | (png[23] & 255)) : 0;
                if (png.length < 24 || (png[0] & 255) != 0x89 || png[1] != 'P' || w < 8 || w > 32 || h < 8 || h > 32) {
                    problems.add("Fobrent.png is not a small PNG icon (" + w + "x" + h + ")");
                }
            }
            for (ZipEntry e : entries) {
                if (e.getName().endsWith(".class")) classFile(e.getName(), read(z, e), own, problems);
            }
        }
        return problems;
    }

    static byte[] read(ZipFile z, ZipEntry e) throws IOException {
        try (InputStream in = z.getInputStream(e)) {
            return in.readAllBytes();
        }
    }

    static void manifest(byte[] bytes, List<String> problems) {
        Map<String, String> got = new LinkedHashMap<>();
        String text = new String(bytes, StandardCharsets.UTF_8);
        for (String line : text.split("\r?\n")) {
            if (line.getBytes(StandardCharsets.UTF_8).length > 72) problems.add("manifest line over 72 bytes: " + line);
            if (line.isEmpty()) continue;
            int colon = line.indexOf(": ");
            if (colon < 0) {
                problems.add("manifest line without a value: " + line);
                continue;
            }
            got.put(line.substring(0, colon), line.substring(colon + 2));
        }
        String version = got.remove("Manifest-Version");
        if (version != null && !version.equals("1.0")) problems.add("Manifest-Version " + version);
        if (!got.equals(MANIFEST)) problems.add("manifest attributes " + got + ", want " + MANIFEST);
    }

    /** Class file version, StackMap on every method that branches, and the classes it names. */
    static void classFile(String name, byte[] b, Set<String> own, List<String> problems) throws IOException {
        DataInputStream in = new DataInputStream(new java.io.ByteArrayInputStream(b));
        if (in.readInt() != 0xCAFEBABE) {
            problems.add(name + ": not a class file");
            return;
        }
        int minor = in.readUnsignedShort();
        int major = in.readUnsignedShort();
        if (major != 45 || minor != 3) problems.add(name + ": class file version " + major + "." + minor + ", want 45.3");
        int n = in.readUnsignedShort();
        Object[] pool = new Object[n];
        int[] tags = new int[n];
        List<Integer> classRefs = new ArrayList<>();
        List<Integer> descriptors = new ArrayList<>();
        for (int i = 1; i < n; i++) {
            int tag = in.readUnsignedByte();
            tags[i] = tag;
            switch (tag) {
                case 1: pool[i] = in.readUTF(); break;
                case 3: case 4: in.readInt(); break;
                case 5: case 6: in.readLong(); i++; break;
                case 7: classRefs.add(in.readUnsignedShort()); break;
                case 8: in.readUnsignedShort(); break;
                case 9: case 10: case 11: in.readInt(); break;
                case 12: in.readUnsignedShort(); descriptors.add(in.readUnsignedShort()); break;
                case 15: case 16: case 17: case 18: case 19: case 20:
                    problems.add(name + ": constant pool tag " + tag + " does not exist in a 45.3 class");
                    in.skipBytes(tag == 15 ? 3 : tag == 17 || tag == 18 ? 4 : 2);
                    break;
                default:
                    problems.add(name + ": constant pool tag " + tag + " does not exist in a 45.3 class");
                    return;
            }
        }
        Set<String> used = new HashSet<>();
        for (int i : classRefs) typeNames((String) pool[i], true, used);
        for (int i : descriptors) typeNames((String) pool[i], false, used);

        in.readUnsignedShort();
        in.readUnsignedShort();
        in.readUnsignedShort();
        for (int i = in.readUnsignedShort(); i > 0; i--) in.readUnsignedShort();
        for (int f = in.readUnsignedShort(); f > 0; f--) {
            in.readUnsignedShort();
            in.readUnsignedShort();
            typeNames((String) pool[in.readUnsignedShort()], false, used);
            skipAttributes(in);
        }
        for (int m = in.readUnsignedShort(); m > 0; m--) {
            in.readUnsignedShort();
            String method = (String) pool[in.readUnsignedShort()];
            typeNames((String) pool[in.readUnsignedShort()], false, used);
            for (int a = in.readUnsignedShort(); a > 0; a--) {
                String attr = (String) pool[in.readUnsignedShort()];
                byte[] body = new byte[in.readInt()];
                in.readFully(body);
                if (attr.equals("Code")) code(name + "." + method, body, pool, problems);
            }
        }
        for (String c : used) {
            if (own.contains(c) || CLDC.contains(c)) continue;
            String pkg = c.substring(0, c.lastIndexOf('/') + 1);
            if (!MIDP_PACKAGES.contains(pkg)) problems.add(name + ": uses " + c + ", outside CLDC 1.1 / MIDP 2.0");
        }
    }

    static void skipAttributes(DataInputStream in) throws IOException {
        for (int a = in.readUnsignedShort(); a > 0; a--) {
            in.readUnsignedShort();
            in.skipBytes(in.readInt());
        }
    }

    /** Class names in a CONSTANT_Class entry (plain or array) or in a descriptor. */
    static void typeNames(String s, boolean classEntry, Set<String> out) {
        if (classEntry && !s.startsWith("[")) {
            out.add(s);
            return;
        }
        for (int i = 0; i < s.length(); i++) {
            if (s.charAt(i) == 'L') {
                int end = s.indexOf(';', i);
                out.add(s.substring(i + 1, end));
                i = end;
            }
        }
    }

    static void code(String where, byte[] body, Object[] pool, List<String> problems) throws IOException {
        DataInputStream in = new DataInputStream(new java.io.ByteArrayInputStream(body));
        in.readUnsignedShort();
        in.readUnsignedShort();
        byte[] code = new byte[in.readInt()];
        in.readFully(code);
        int handlers = in.readUnsignedShort();
        in.skipBytes(handlers * 8);
        boolean stackMap = false;
        for (int a = in.readUnsignedShort(); a > 0; a--) {
            String attr = (String) pool[in.readUnsignedShort()];
            in.skipBytes(in.readInt());
            if (attr.equals("StackMap")) stackMap = true;
            if (attr.equals("StackMapTable")) problems.add(where + ": StackMapTable is for desktop class files");
        }
        boolean branches = handlers > 0;
        for (int pc = 0; pc < code.length; ) {
            int op = code[pc] & 255;
            if (op >= 0x99 && op <= 0xA7 || op >= 0xAA && op <= 0xAB || op >= 0xC6 && op <= 0xC8) branches = true;
            if (op == 0xA8 || op == 0xA9 || op == 0xC9) problems.add(where + ": jsr/ret, which CLDC forbids");
            pc += length(code, pc);
        }
        if (branches && !stackMap) problems.add(where + ": branches but has no StackMap");
    }

    static int length(byte[] code, int pc) {
        int op = code[pc] & 255;
        switch (op) {
            case 0x10: case 0x12: case 0x15: case 0x16: case 0x17: case 0x18: case 0x19:
            case 0x36: case 0x37: case 0x38: case 0x39: case 0x3A: case 0xA9: case 0xBC:
                return 2;
            case 0x11: case 0x13: case 0x14: case 0x84: case 0xB2: case 0xB3: case 0xB4: case 0xB5:
            case 0xB6: case 0xB7: case 0xB8: case 0xBB: case 0xBD: case 0xC0: case 0xC1: case 0xC6: case 0xC7:
                return 3;
            case 0xC5:
                return 4;
            case 0xB9: case 0xBA: case 0xC8: case 0xC9:
                return 5;
            case 0xC4:
                return (code[pc + 1] & 255) == 0x84 ? 6 : 4;
            case 0xAA: {
                int p = (pc + 4) & ~3;
                int lo = int32(code, p + 4);
                int hi = int32(code, p + 8);
                return p + 12 + 4 * (hi - lo + 1) - pc;
            }
            case 0xAB: {
                int p = (pc + 4) & ~3;
                return p + 8 + 8 * int32(code, p + 4) - pc;
            }
            default:
                return op >= 0x99 && op <= 0xA8 ? 3 : 1;
        }
    }

    static int int32(byte[] b, int i) {
        return b[i] << 24 | (b[i + 1] & 255) << 16 | (b[i + 2] & 255) << 8 | (b[i + 3] & 255);
    }
}
