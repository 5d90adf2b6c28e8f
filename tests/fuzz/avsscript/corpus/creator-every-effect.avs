#The files:
File1 = Directshowsource("/home/u/Videos/a.avi")
File2 = Directshowsource("/home/u/Videos/b.mp4")
File3 = Directshowsource("/home/u/Videos/c.mkv")
videoclip = File1 ++ File2 ++ File3

#The effects:
videoclip = TurnLeft (videoclip)
videoclip = Subtitle (videoclip, "Hello", x=10, font="Arial", text_color=16777215)
videoclip = Reverse (videoclip)
videoclip = FlipHorizontal (videoclip)
videoclip = AddBorders (videoclip, 4, 4, 4, 4, color=16711680)
videoclip = Crop (videoclip, 0, 0, -8, -8)
videoclip = Letterbox (videoclip, 0, 0, x1=16)
videoclip = Blur (videoclip, 1)
videoclip = Sharpen (videoclip, 0)
videoclip = FadeIn (videoclip, 100, color=0, fps=24.0)
videoclip = FadeOut (videoclip, 10, color=, fps=)
audio = WavSource ("/home/u/Music/dub.wav")

#Return the results:
return AudioDubEx(videoclip, audio)
