package java.lang;
public final class Integer {
    public static final int MIN_VALUE = 0x80000000;
    public static final int MAX_VALUE = 0x7fffffff;
    public Integer(int value) {}
    public static String toString(int i, int radix) { return null; }
    public static String toHexString(int i) { return null; }
    public static String toString(int i) { return null; }
    public static int parseInt(String s, int radix) throws NumberFormatException { return 0; }
    public static int parseInt(String s) throws NumberFormatException { return 0; }
    public static Integer valueOf(String s) throws NumberFormatException { return null; }
    public int intValue() { return 0; }
    public long longValue() { return 0; }
    public String toString() { return null; }
    public int hashCode() { return 0; }
    public boolean equals(Object obj) { return false; }
}
