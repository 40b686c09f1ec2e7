# expected_files <build-dir> <source-dir>: the files an install puts under its prefix, sorted,
# relative to the prefix.
expected_files() {
    local build=$1 source=$2 id=org.clavora.Clavora size mo code name
    {
        echo bin/clavora
        echo "share/applications/$id.desktop"
        echo "share/metainfo/$id.metainfo.xml"
        echo "share/doc/clavora/copyright"
        echo "share/icons/hicolor/scalable/apps/$id.svg"
        for size in 16 32 48 64 128 256; do
            echo "share/icons/hicolor/${size}x${size}/apps/$id.png"
        done
        for mo in "$build"/locale/*/LC_MESSAGES/clavora.mo; do
            [ -e "$mo" ] || continue
            code=$(basename "$(dirname "$(dirname "$mo")")")
            echo "share/clavora/locale/$code/LC_MESSAGES/clavora.mo"
        done
        for name in velmor_logo.png nuage.png; do
            [ -e "$source/$name" ] && echo "share/clavora/$name"
        done
    } | LC_ALL=C sort
}

# listed_files <root>: every file under <root>, sorted, relative to it.
listed_files() {
    (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
}
