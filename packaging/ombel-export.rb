# Homebrew formula for ombel-export, the command-line exporter, for a tap of the project's own:
#   brew tap-new ombel/tools && cp packaging/ombel-export.rb "$(brew --repo ombel/tools)/Formula/"
#   brew install ombel/tools/ombel-export && brew test ombel/tools/ombel-export
# With each release, set url to the release's source archive and sha256 to its digest
# (`shasum -a 256`).
class OmbelExport < Formula
  desc "Export Apple Notes to a bundle that the Ombel app imports"
  homepage "https://ombel.app"
  url "https://ombel.app/downloads/ombel-notes-exporter-1.0.0.tar.gz"
  sha256 "0000000000000000000000000000000000000000000000000000000000000000"

  depends_on "cli11" => :build
  depends_on "cmake" => :build
  depends_on "ninja" => :build
  depends_on "nlohmann-json" => :build
  depends_on "pkgconf" => :build
  depends_on "icu4c"
  depends_on :macos
  depends_on "libzip"
  depends_on "openssl@3"
  depends_on "pcre2"

  uses_from_macos "sqlite"

  def install
    system "cmake", "-S", ".", "-B", "build", "-G", "Ninja", "-DOMBEL_BUILD_APP=OFF",
           "-DOMBEL_BUILD_TESTS=OFF", "-DOMBEL_FIND_HOMEBREW=OFF", *std_cmake_args
    system "cmake", "--build", "build", "--target", "ombel-export"
    system "cmake", "--install", "build", "--component", "CommandLine"
  end

  test do
    assert_equal "ombel-export #{version}\n", shell_output("#{bin}/ombel-export --version")
    (testpath/"note.html").write "<div><b>Shopping</b></div><ul><li>Milk</li><li>Bread</li></ul>"
    assert_equal "**Shopping**\n- Milk\n- Bread\n", shell_output("#{bin}/ombel-export convert note.html")
  end
end
