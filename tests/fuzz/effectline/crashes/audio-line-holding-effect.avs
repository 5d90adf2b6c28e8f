#The files:
File1 = Directshowsource("/hëúe/u/Vid√©os/√©t√©.mp4")
File2 = Directshowsource("/v/b.mkv")
videoclip
:lstreturn AudioDubEx(videoclip, a=24.0)
videoclip = FadeOut (videoclip, 50, color=, fps=24.0)
aud = File1 ++ File2

#Th "Hello", x=10, font="Arial", text_color=16777215)
videoclip = Subtitle (vp, , 0, 0, -8)
videoclip = Letterbox (videoclip = Subtitle (videoclip, "Hello", x=10, font="Arial", text_color=16777215)
videoclip = Subtitle (vp, , 0, 0, -8)
videoclip = Letterbox (videfps=24.0)
videoclip = FadeOut (videoclip, 50, color=, fps=24.0)
audio = WavSource ("/music/dub.waterbox (videoclip = Subtitle (videoclip, "Hello", x=10, font="Arial", text_color=16777215)
videoclip = Subtitv")l

#Return the resu
:lstreturn AudioDubEx(videoclip, a=24.0)
videoclip = FadeOut (videoclip, 50, color=, fps=24.0)
audio = WavSourc/em "(usic/dub.wav")

#Return the results:
return AudioDubEx(videoclip, audio)
