#!/usr/bin/env bash
# Installs the Debian packages that the build needs, only when one is missing.
set -euo pipefail
packages=(cmake ninja-build g++ clang libclang-rt-14-dev lld ccache pkg-config
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-declarative-dev libqt6webenginecore6-bin qt6-multimedia-dev libgl-dev
  libhunspell-dev hunspell-en-us libgraphicsmagick++1-dev libgmime-3.0-dev qt6-image-formats-plugins qt6-svg-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  fonts-liberation
  # The media player's GStreamer plugins: wave, MP3, MP4, MOV, AVI and the sound outputs (good), the ALSA output
  # where there is no sound server (alsa), the decoders of AAC, MPEG, Windows Media and most video (libav),
  # ASF, WMA and WMV (ugly), MPG and MIDI (bad).
  gstreamer1.0-plugins-good gstreamer1.0-alsa gstreamer1.0-libav gstreamer1.0-plugins-ugly gstreamer1.0-plugins-bad)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi
