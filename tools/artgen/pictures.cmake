# Every picture the application loads from Images/, drawn at build time by artgen.
set(QUELVO_PICTURE_NAMES
  Splash.jpg
  MInfo.ico MInfo.png MWarning.ico MWarning.png MError.ico MError.png MQuestion.ico MQuestion.png
  MsgTitle.png MsgBody.png MsgBottom.png MsgYes.png MsgNo.png MsgCancel.png MsgClose.png MsgLogo.png
  TitleBar.jpg Logo.png
  imgMin_1.png imgMin_2.jpg imgMin_3.jpg imgMax_1.png imgMax_2.jpg imgMax_3.jpg
  imgClose_1.png imgClose_2.jpg imgClose_3.jpg max1.png max2.png
  Toolbar.jpg
  Img_HomePage_1.jpg Img_HomePage_2.jpg Img_HomePage_3.jpg
  Img_KaoSTK_1.jpg Img_KaoSTK_2.jpg Img_KaoSTK_3.jpg
  Img_KaoSTG_1.jpg Img_KaoSTG_2.jpg Img_KaoSTG_3.jpg
  Img_MySC_1.jpg Img_MySC_2.jpg Img_MySC_3.jpg
  ImgPeopleMachine_1.jpg ImgPeopleMachine_2.jpg ImgPeopleMachine_3.jpg
  Img_ProblemSearch_1.jpg Img_ProblemSearch_2.jpg Img_ProblemSearch_3.jpg
  Img_ErrorProblem_1.jpg Img_ErrorProblem_2.jpg Img_ErrorProblem_3.jpg
  Img_SoftUpdate_1.jpg Img_SoftUpdate_2.jpg Img_SoftUpdate_3.jpg
  HomeBg.jpg CountdownLeft.png CountdownRight.png
  img_study_notes.png Img_phone.png on_line_problem.png Image1.png Image12.png Img_Mnks.png
  Image14.png Image15.png ShopLine.png ServiceLine.png
  DateBg.png DateOk.png DateCancel.png
  DataBakBg.png DataHuiFBg.png
  ExamLoginBg.jpg ExamLoginBox.png ExamCard.png ExamRelogin.png ExamStart.png
  ExamPrev.png ExamNext.png ExamCalc.png ExamHandIn.png ExamMark.png
)
